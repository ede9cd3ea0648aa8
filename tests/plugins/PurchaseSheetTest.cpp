// The local store's confirmation sheet drawn over a plain game frame (each channel within 3 of the golden PNG), in
// a portrait and a landscape overlay, and its buttons answering once.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GoldenPNG.h"
#include "ZRGLContext.h"
#include "ZROverlay.h"
#include "ZRPurchaseSheet.h"

namespace {

constexpr int kTolerance = 3;

// Clears to one flat colour as the game frame, draws the overlay at scale 1, and reads the
// framebuffer back in GL's row order.
zrtest::RgbaFrame drawOverGame(zroverlay::Overlay& overlay, int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(0.18f, 0.42f, 0.32f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  overlay.draw(width, height, 1.0f);
  zrtest::RgbaFrame frame{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4))};
  // Pack alignment 1 keeps rows tightly packed, so the width*height*4 buffer fits any width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
  return frame;
}

TEST(PurchaseSheet, ShowsTheProductAndItsPriceOverTheGame) {
  std::string error;
  // One 480x480 context serves both cases, since 320x480 and 480x320 each fit inside it.
  auto context = zrplatform::ZRGLContext::create(2, 480, 480, &error);
  ASSERT_TRUE(context) << error;
  const struct {
    int width, height;
    const char* golden;
  } cases[] = {{320, 480, "purchase_sheet.png"}, {480, 320, "purchase_sheet_landscape.png"}};
  for (const auto& c : cases) {
    zroverlay::Overlay overlay;
    overlay.present(std::make_shared<zrplugins::PurchaseSheet>("100 Coins", "$0.99", [](bool) {}));
    overlay.advance(0.5);
    const auto frame = drawOverGame(overlay, c.width, c.height);
    EXPECT_EQ(zrtest::compareWithGoldenPNG(frame, std::string(ZR_GOLDEN_DIR) + "/" + c.golden, kTolerance), "")
        << c.golden;
  }
}

TEST(PurchaseSheet, AnswersOnceWithTheButtonUsed) {
  const struct {
    const char* title;
    std::vector<int> answers;
  } cases[] = {{"Buy", {1}}, {"Cancel", {0}}};
  for (const auto& c : cases) {
    zroverlay::Overlay overlay;
    std::vector<int> answers;
    overlay.present(std::make_shared<zrplugins::PurchaseSheet>("Hat", "€2.00", [&](bool buy) {
      answers.push_back(buy);
    }));
    EXPECT_TRUE(overlay.pressControl(c.title)) << c.title;
    // The extra presses after the first must add nothing, so answers holds one value. The bool is
    // stored as 1 for Buy and 0 for Cancel.
    overlay.pressControl("Buy");
    overlay.pressControl("Cancel");
    EXPECT_EQ(answers, c.answers) << c.title;
  }
}

}  // namespace
