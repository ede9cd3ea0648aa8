// The overlay drawn over a plain game frame: golden frames of an alert, the activity indicator on its rounded
// square and a turned, bordered rounded rectangle (each channel within 3 of the golden PNG), images upright at
// their variant's scale, and textures made once and deleted once let go.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "GoldenPNG.h"
#include "RenderTestSupport.h"
#include "ZROverlay.h"
#include "ZRScreenInfo.h"

namespace zroverlay {
namespace {

constexpr int kTolerance = 3;

class OverlayDrawTest : public zrtest::GLTest {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    s_context = zrplatform::ZRGLContext::create(2, 320, 240, &error);
    ASSERT_TRUE(s_context) << error;
  }

  void TearDown() override { zrplatform::setMainScreen({}); }

  // A plain game frame: the whole framebuffer in one colour.
  static void drawGameFrame() {
    glClearColor(0.18f, 0.42f, 0.32f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  // The bottom-left width × height pixels, where an overlay of that size draws.
  static zrtest::RgbaFrame grab(int width, int height) {
    zrtest::RgbaFrame frame{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4))};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
    return frame;
  }

  // The colour at (x, y) in overlay pixels (from the top) of a grabbed frame.
  static zrtest::Pixel at(const zrtest::RgbaFrame& frame, int x, int y) {
    const uint8_t* p = &frame.pixels[static_cast<size_t>(((frame.height - 1 - y) * frame.width + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
  }

  static bool near(const zrtest::Pixel& a, const zrtest::Pixel& b) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::abs(a[i] - b[i]) > 1) return false;
    }
    return true;
  }

  static std::string golden(const std::string& name) { return std::string(ZR_GOLDEN_DIR) + "/" + name; }

  // Draws the overlay over a game frame of width × height pixels at scale 1 and compares it with a golden PNG:
  // empty when they match.
  static std::string differenceFromGolden(Overlay& overlay, int width, int height, const std::string& name) {
    drawGameFrame();
    overlay.draw(width, height, 1.0f);
    return zrtest::compareWithGoldenPNG(grab(width, height), golden(name), kTolerance);
  }

  // The texture names alive in the context.
  static std::set<GLuint> liveTextures() {
    std::set<GLuint> names;
    for (GLuint name = 1; name < 4096; ++name) {
      if (glIsTexture(name)) names.insert(name);
    }
    return names;
  }
};

TEST_F(OverlayDrawTest, AnAlertOverTheGame) {
  Overlay overlay;
  overlay.showAlert("Score report failed", "The score could not be sent. It will be sent again later.",
                    {"Cancel", "Retry"}, {});
  overlay.advance(0.5);
  EXPECT_EQ(differenceFromGolden(overlay, 320, 240, "alert.png"), "");
}

TEST_F(OverlayDrawTest, TheIndicatorOnItsRoundedSquare) {
  // The loading indicator as the player shows it: a translucent black square of 41 points carrying the wheel.
  Overlay overlay;
  auto square = std::make_shared<View>(Rect{11, 11, 41, 41});
  square->setBackgroundColor(Color::black(0.5f));
  square->setCornerRadius(8.0f);
  auto wheel = std::make_shared<ActivityIndicator>(Rect{2, 2, 37, 37});
  square->addChild(wheel);
  overlay.root().addChild(square);
  wheel->startAnimating();
  overlay.advance(0.125);  // an eighth of a turn
  EXPECT_EQ(differenceFromGolden(overlay, 64, 64, "indicator.png"), "");
}

TEST_F(OverlayDrawTest, ATurnedTranslucentRoundedRectWithABorder) {
  Overlay overlay;
  auto card = std::make_shared<View>(Rect{12, 20, 40, 24});
  card->setBackgroundColor(Color::white(0.9f));
  card->setCornerRadius(8.0f);
  card->setBorder({0.8f, 0.1f, 0.1f, 1.0f}, 2.0f);
  card->setRotation(0.3f);
  card->setOpacity(0.8f);
  overlay.root().addChild(card);
  EXPECT_EQ(differenceFromGolden(overlay, 64, 64, "rounded_rect.png"), "");
  zrtest::RgbaFrame frame = grab(64, 64);
  // The centre is the fill (white at 0.9 × 0.8) over the game; beyond the card, the game.
  EXPECT_TRUE(near(at(frame, 32, 32), {196, 214, 206, 255})) << testing::PrintToString(at(frame, 32, 32));
  EXPECT_EQ(at(frame, 2, 2), (zrtest::Pixel{46, 107, 82, 255}));
}

TEST_F(OverlayDrawTest, AnImageIsShownUprightAtItsVariantsScale) {
  zrtest::TempDir dir;
  // 4 × 4 pixels, bottom row first: red over blue. The plain file is green, so choosing it shows.
  std::vector<zrtest::Pixel> pixels(16, zrtest::Pixel{0, 0, 255, 255});
  for (size_t i = 8; i < 16; ++i) pixels[i] = {255, 0, 0, 255};
  zrtest::saveBitmap(dir, "picture@2x.png", zrtest::makeBitmap32(4, 4, pixels), FIF_PNG);
  zrtest::saveBitmap(dir, "picture.png",
                     zrtest::makeBitmap32(2, 2, std::vector<zrtest::Pixel>(4, zrtest::Pixel{0, 255, 0, 255})),
                     FIF_PNG);
  zrplatform::setMainScreen({2.0, 320.0, 480.0});
  auto image = Image::load(dir.str() + "/picture.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (Size{2, 2}));
  EXPECT_EQ(image->scale(), 2.0f);

  Overlay overlay;
  overlay.root().addChild(std::make_shared<ImageView>(Rect{0, 0, 16, 16}, image));
  drawGameFrame();
  overlay.draw(64, 64, 2.0f);
  zrtest::RgbaFrame frame = grab(64, 64);
  EXPECT_EQ(at(frame, 16, 4), (zrtest::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(at(frame, 16, 28), (zrtest::Pixel{0, 0, 255, 255}));
  EXPECT_EQ(at(frame, 40, 16), (zrtest::Pixel{46, 107, 82, 255}));  // beside it, the game

  zrtest::LogCapture log;
  EXPECT_FALSE(Image::load(dir.str() + "/missing.png"));
  EXPECT_TRUE(log.contains("cannot read the image")) << log.text();
}

TEST_F(OverlayDrawTest, TexturesAreMadeOnceAndDeletedWhenLetGo) {
  std::set<GLuint> before = liveTextures();
  auto overlay = std::make_unique<Overlay>();
  auto label = std::make_shared<Label>(Rect{0, 0, 200, 30}, "Loading");
  auto wheel = std::make_shared<ActivityIndicator>(Rect{0, 40, 20, 20});
  overlay->root().addChild(label);
  overlay->root().addChild(wheel);
  wheel->startAnimating();
  overlay->draw(320, 240, 1.0f);
  std::set<GLuint> first = liveTextures();
  EXPECT_EQ(first.size(), before.size() + 2);
  for (int frame = 0; frame < 3; ++frame) {
    overlay->advance(1.0 / 60.0);
    overlay->draw(320, 240, 1.0f);
  }
  EXPECT_EQ(liveTextures(), first);  // no texture made again while nothing changed

  label->setText("Loaded");
  overlay->draw(320, 240, 1.0f);
  overlay->draw(320, 240, 1.0f);  // the old text's texture goes at the frame after
  std::set<GLuint> changed = liveTextures();
  EXPECT_EQ(changed.size(), first.size());
  EXPECT_NE(changed, first);

  overlay->draw(640, 480, 2.0f);  // a new scale sets the text and the wheel again, at twice the pixels
  overlay->draw(640, 480, 2.0f);
  EXPECT_EQ(liveTextures().size(), first.size());

  label->removeFromParent();
  label.reset();
  overlay->draw(320, 240, 1.0f);
  overlay->draw(320, 240, 1.0f);
  EXPECT_EQ(liveTextures().size(), before.size() + 1);
  overlay.reset();
  EXPECT_EQ(liveTextures(), before);
}

TEST_F(OverlayDrawTest, NothingShownDrawsNothing) {
  Overlay overlay;
  auto hidden = std::make_shared<View>(Rect{0, 0, 64, 64});
  hidden->setBackgroundColor(Color::white());
  hidden->setHidden(true);
  overlay.root().addChild(hidden);
  drawGameFrame();
  zrtest::RgbaFrame game = grab(64, 64);
  std::set<GLuint> textures = liveTextures();
  overlay.draw(64, 64, 1.0f);
  EXPECT_EQ(grab(64, 64).pixels, game.pixels);
  EXPECT_EQ(liveTextures(), textures);
}

TEST_F(OverlayDrawTest, ViewsWithUnusableFramesDrawNothingAndHarmNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Overlay overlay;
  for (Rect frame : {Rect{nan, nan, nan, nan}, Rect{0, 0, inf, inf}, Rect{10, 10, -20, -5}, Rect{0, 0, 1e30f, 1e30f},
                     Rect{0, 0, 0, 0}}) {
    auto label = std::make_shared<Label>(frame, "Loading");
    label->setLines(0);
    overlay.root().addChild(label);
    overlay.root().addChild(std::make_shared<ActivityIndicator>(frame));
    overlay.root().children().back()->setHidden(false);
  }
  drawGameFrame();
  overlay.draw(64, 64, 1.0f);
  overlay.draw(64, 64, nan);  // an unusable scale counts as 1
  EXPECT_EQ(overlay.scale(), 1.0f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace zroverlay
