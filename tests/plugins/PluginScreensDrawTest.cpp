// The plug-ins' views as the player draws them over a game frame, compared with golden PNGs (each channel within
// 3): a house banner at the bottom and at the top, and the compose sheet with its text and thumbnail.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "GoldenPNG.h"
#include "OverlayGolden.h"
#include "RenderTestSupport.h"
#include "ZRComposeSheet.h"
#include "ZRHouseBannerProvider.h"
#include "ZRMainQueue.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 480;

class PluginScreensDrawTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    s_context = zrplatform::ZRGLContext::create(2, kWidth, kHeight, &error);
    ASSERT_TRUE(s_context) << error;
  }
  static void TearDownTestSuite() { s_context.reset(); }

  // Draws the overlay over a plain game frame and compares it with the golden PNG `name`: empty when they match.
  static std::string differenceFromGolden(zroverlay::Overlay& overlay, const std::string& name) {
    return zrtest::overlayDifferenceFromGolden(overlay, kWidth, kHeight, ZR_GOLDEN_DIR, name);
  }

  // A picture: blue on the left, yellow on the right.
  static std::string writePicture(const zrtest::TempDir& dir, const std::string& name, int width, int height) {
    std::vector<zrtest::Pixel> pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        pixels.push_back(x < width / 2 ? zrtest::Pixel{30, 60, 200, 255} : zrtest::Pixel{250, 210, 40, 255});
    }
    return zrtest::saveBitmap(dir, name, zrtest::makeBitmap32(width, height, pixels), FIF_PNG);
  }

  static std::unique_ptr<zrplatform::ZRGLContext> s_context;
};

std::unique_ptr<zrplatform::ZRGLContext> PluginScreensDrawTest::s_context;

TEST_F(PluginScreensDrawTest, AHouseBannerAtTheBottomAndAtTheTop) {
  zrtest::TempDir bundle;
  writePicture(bundle, "banner.png", 300, 40);
  bundle.write("HouseBanners.json", R"({"banners": [{"image": "banner.png", "url": "https://a.example/"}]})");
  for (const auto& [format, golden] : {std::pair{1, "banner_bottom.png"}, std::pair{0, "banner_top.png"}}) {
    zroverlay::Overlay overlay;
    overlay.setViewport(kWidth, kHeight, 1.0f);
    zrplugins::ZRHouseBannerProvider provider(overlay, bundle.str());
    auto banner = provider.generateBannerAdWithFormat(format);
    ASSERT_TRUE(banner);
    overlay.root().addChild(banner);
    zrplatform::mainQueue().drain();  // the load
    EXPECT_EQ(differenceFromGolden(overlay, golden), "") << golden;
  }
}

TEST_F(PluginScreensDrawTest, TheComposeSheetWithItsTextAndThumbnail) {
  zrtest::TempDir dir;
  const std::string picture = writePicture(dir, "shot.png", 64, 96);
  zroverlay::Overlay overlay;
  overlay.setViewport(kWidth, kHeight, 1.0f);
  zrplugins::ZROverlayComposeSheet sheet(overlay, std::make_unique<zrplugins::ZROutboxPostSink>(dir.str()));
  sheet.present(std::string("My score in the demo: 1200 points."), picture, [](zrplugins::ZRComposeResult) {});
  overlay.advance(1.0);
  EXPECT_EQ(differenceFromGolden(overlay, "compose_sheet.png"), "");
}

}  // namespace
