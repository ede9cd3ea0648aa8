// The icon bar drawn over a game frame on a phone in portrait: icons with their gloss and captions, one still
// waiting with its spinner, the "X" button and the dimmed area (each channel within 3 of the golden PNG).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "IconSwitcherBarFixture.h"
#include "RenderTestSupport.h"
#include "ZRScreenInfo.h"

namespace zrcrosspromo {
namespace {

class IconSwitcherDrawTest : public zrtest::GLTest {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    s_context = zrplatform::ZRGLContext::create(2, 320, 480, &error);
    ASSERT_TRUE(s_context) << error;
  }
  void SetUp() override {
    zrtest::GLTest::SetUp();
    zrplatform::clock::useVirtual();
  }
  void TearDown() override {
    zrplatform::mainQueue().drain();
    zrplatform::clock::useReal();
    zrplatform::setCurrentDevice({});
    zrplatform::setMainScreen({});
  }
};

TEST_F(IconSwitcherDrawTest, APhoneBarOverTheGame) {
  zrtest::TempDir dir;
  zroverlay::Overlay overlay;
  useDevice("320x480@1:phone", overlay);
  auto items = gameItems(5);
  items[0].image = colouredIcon(dir, 220, 60, 40);
  items[1].image = colouredIcon(dir, 40, 120, 220);
  items[3].image = colouredIcon(dir, 250, 200, 30);
  auto bar = ZRIconSwitcherViewController::initWithItems(items);
  bar->presentWithStyle(1, overlay.root());
  passTime(overlay, 5.0);  // in place, the "X" shown, the spinner at a whole turn
  ASSERT_FALSE(bar->visibleDismissButton().hidden());

  glClearColor(0.18f, 0.42f, 0.32f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  overlay.draw(320, 480, 1.0f);
  zrtest::RgbaFrame frame{320, 480, std::vector<uint8_t>(320 * 480 * 4)};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
  EXPECT_EQ(zrtest::compareWithGoldenPNG(frame, std::string(ZR_GOLDEN_DIR) + "/icon_bar_phone.png", 3), "");
  bar->dismissButtonPressed();
}

}  // namespace
}  // namespace zrcrosspromo
