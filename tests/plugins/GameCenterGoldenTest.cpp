// Golden frames of the game-services views over a plain game frame (each channel within 3 of the golden PNG): the
// achievement banner in place below the top edge with the demo's logo and background, and the leaderboard screen
// with its ranks, names and grouped scores.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "GKAchievementHandler.h"
#include "GoldenPNG.h"
#include "RenderTestSupport.h"
#include "ZRGameCenterScreens.h"
#include "ZRGLContext.h"

namespace zrplugins {
namespace {

constexpr int kTolerance = 3;

class GameCenterGoldenTest : public zrtest::GLTest {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    s_context = zrplatform::ZRGLContext::create(2, 320, 480, &error);
    ASSERT_TRUE(s_context) << error;
  }

  static std::string differenceFromGolden(zroverlay::Overlay& overlay, int width, int height,
                                          const std::string& name) {
    glClearColor(0.18f, 0.42f, 0.32f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    overlay.draw(width, height, 1.0f);
    zrtest::RgbaFrame frame{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4))};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
    return zrtest::compareWithGoldenPNG(frame, std::string(ZR_GOLDEN_DIR) + "/" + name, kTolerance);
  }
};

TEST_F(GameCenterGoldenTest, TheBannerInPlace) {
  zroverlay::Overlay overlay;
  overlay.setViewport(320, 100, 1.0f);
  GKAchievementHandler handler(overlay.root().shared_from_this(), ZR_DEMO_BUNDLE);
  handler.notifyAchievementTitle("First Round", "You finished a round.");
  overlay.advance(0.5);  // slid in, not yet leaving
  ASSERT_EQ(handler.queue().size(), 1u);
  EXPECT_FLOAT_EQ(handler.queue().front()->frame().y, 10.0f);
  EXPECT_TRUE(handler.queue().front()->logo());
  EXPECT_EQ(differenceFromGolden(overlay, 320, 100, "banner.png"), "");
}

TEST_F(GameCenterGoldenTest, TheLeaderboardScreen) {
  zroverlay::Overlay overlay;
  overlay.setViewport(320, 240, 1.0f);
  auto screen = std::make_shared<ZRGKLeaderboardViewController>("demo.rounds", kLeaderboardWeek, [] {});
  overlay.present(screen);
  screen->showEntries({{1, "Ann Example", 1234567}, {2, "Bob", 4200}, {2, "Cid", 4200}, {4, "Dee", -15}},
                      std::nullopt);
  overlay.advance(0.1);
  EXPECT_EQ(differenceFromGolden(overlay, 320, 240, "leaderboard.png"), "");
}

TEST(GameCenterScreens, ScoresAreGroupedByThousands) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {-1234567, "-1,234,567"},
      {INT64_MIN, "-9,223,372,036,854,775,808"}, {INT64_MAX, "9,223,372,036,854,775,807"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(formatScore(value), text);
  EXPECT_EQ(scopeName(kLeaderboardToday), "Today");
  EXPECT_EQ(scopeName(kLeaderboardAllTime), "All Time");
}

}  // namespace
}  // namespace zrplugins
