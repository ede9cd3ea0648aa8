// The achievement banner: its frames for each way the screen is held, the labels beside or without the logo, the
// stages of one announcement on the overlay's frame clock, and the queue showing announcements one at a time.
#include <gtest/gtest.h>

#include <cmath>

#include "GKAchievementHandler.h"
#include "RenderTestSupport.h"
#include "ZRDeviceProfile.h"

namespace zrplugins {
namespace {

using zroverlay::Rect;

void expectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3);
  EXPECT_NEAR(actual.y, expected.y, 1e-3);
  EXPECT_NEAR(actual.width, expected.width, 1e-3);
  EXPECT_NEAR(actual.height, expected.height, 1e-3);
}

TEST(AchievementBanner, FramesForEachOrientation) {
  struct Case {
    StatusBarOrientation orientation;
    Rect start;
    Rect end;
  };
  // A phone 320 × 568 points with a status bar 20 points deep; the banner 0.88 of the side.
  const Case cases[] = {
      {StatusBarOrientation::Portrait, {19.2f, -53, 281.6f, 52}, {19.2f, 30, 281.6f, 52}},
      {StatusBarOrientation::PortraitUpsideDown, {19.2f, 621, 281.6f, 52}, {19.2f, 486, 281.6f, 52}},
      {StatusBarOrientation::LandscapeRight, {373, 34.08f, 52, 499.84f}, {238, 34.08f, 52, 499.84f}},
      {StatusBarOrientation::LandscapeLeft, {-53, 34.08f, 52, 499.84f}, {30, 34.08f, 52, 499.84f}},
      {StatusBarOrientation::Unknown, {0, 0, 320, 0}, {0, 0, 320, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    Plaudette::Frames frames = Plaudette::framesFor(c.orientation, 320, 568, Plaudette::kPhoneWidthRatio, {20, 20});
    expectRect(frames.start, c.start);
    expectRect(frames.end, c.end);
  }
  EXPECT_FLOAT_EQ(Plaudette::rotationFor(StatusBarOrientation::LandscapeLeft), 3.14159265f * 1.5f);
  EXPECT_EQ(Plaudette::kAnimationDuration, 0.4000000059604645);
}

TEST(AchievementBanner, WidthByDeviceAndLabelsBesideTheLogo) {
  zrplatform::setCurrentDevice(*zrplatform::parseDeviceProfile("768x1024@2:pad", nullptr));
  EXPECT_FLOAT_EQ(Plaudette("t", "m").barWidthRatio(), 0.6f);
  zrplatform::setCurrentDevice({});
  Plaudette banner("Top Scorer", "You scored a thousand points.");
  EXPECT_FLOAT_EQ(banner.barWidthRatio(), 0.88f);
  expectRect(banner.frame(), {19.2f, -53, 281.6f, 52});  // 320 points wide until shown in a window
  expectRect(banner.detailLabel().frame(), {10, 20, 261.6f, 22});

  zrtest::TempDir dir;
  std::vector<zrtest::Pixel> pixels(4, zrtest::Pixel{255, 0, 0, 255});
  zrtest::saveBitmap(dir, "icon.png", zrtest::makeBitmap32(2, 2, pixels), FIF_PNG);
  banner.setImage(zroverlay::Image::load(dir.str() + "/icon.png"));
  ASSERT_TRUE(banner.logo());
  expectRect(banner.logo()->frame(), {7, 6, 34, 34});
  expectRect(banner.textLabel().frame(), {44, 6, 226.6f, 22});
  expectRect(banner.detailLabel().frame(), {44, 20, 226.6f, 22});
  banner.setImage(nullptr);
  EXPECT_FALSE(banner.logo());
  expectRect(banner.textLabel().frame(), {10, 6, 261.6f, 22});
  EXPECT_EQ(banner.textLabel().text(), "Top Scorer");
  EXPECT_EQ(banner.textLabel().fontName(), "HelveticaNeue-Bold");
  EXPECT_EQ(banner.textLabel().fontSize(), 15.0f);
}

TEST(AchievementBanner, ALongMessageShrinksToTenPoints) {
  Plaudette shortOne("t", "Short.");
  Plaudette longOne("t", std::string(120, 'W'));
  EXPECT_EQ(shortOne.detailLabel().fontSize(), 11.0f);
  EXPECT_EQ(longOne.detailLabel().fontSize(), 10.0f);
}

// Records each stage with the overlay's clock.
struct StageLog : GKAchievementHandlerDelegate {
  double now = 0.0;
  std::vector<std::string> stages;
  std::vector<double> times;
  void note(const char* stage, Plaudette& p) {
    stages.push_back(std::string(stage) + " " + p.title());
    times.push_back(now);
  }
  void willShowAchievementNotification(Plaudette& p) override { note("willShow", p); }
  void didShowAchievementNotification(Plaudette& p) override { note("didShow", p); }
  void willHideAchievementNotification(Plaudette& p) override { note("willHide", p); }
  void didHideAchievementNotification(Plaudette& p) override { note("didHide", p); }
  // Each stage came this long after the one before (the first after the start): never early, and at most one
  // frame of 1/100 s late, as an end is seen at the first frame that reaches it.
  void expectIntervals(const std::vector<double>& expected) const {
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i) {
      const double interval = times[i] - (i == 0 ? 0.0 : times[i - 1]);
      EXPECT_GE(interval, expected[i] - 1e-6) << stages[i];
      EXPECT_LE(interval, expected[i] + 0.0101) << stages[i];
    }
  }
};

void run(zroverlay::Overlay& overlay, StageLog& log, double seconds) {
  for (int step = 0; step < static_cast<int>(std::lround(seconds * 100)); ++step) {
    log.now += 0.01;
    overlay.advance(0.01);
  }
}

TEST(AchievementBanner, SlidesInStaysAndSlidesOut) {
  zroverlay::Overlay overlay;
  overlay.setViewport(320, 568, 1.0f);
  auto banner = std::make_shared<Plaudette>("A", "m");
  StageLog log;
  banner->setHandlerDelegate(&log);
  banner->setWindow(overlay.size(), StatusBarOrientation::Portrait);
  overlay.root().addChild(banner);
  banner->animateIn();
  run(overlay, log, 0.2);
  EXPECT_GT(banner->frame().y, -53.0f);
  EXPECT_LT(banner->frame().y, 10.0f);
  run(overlay, log, 3.0);
  EXPECT_EQ(log.stages, (std::vector<std::string>{"willShow A", "didShow A", "willHide A", "didHide A"}));
  log.expectIntervals({0.0, 0.4, 1.75, 0.4});
  EXPECT_FALSE(banner->parent());
}

// Tells the stages to a log and the queue's own handler both.
struct QueueWatcher : GKAchievementHandler {
  using GKAchievementHandler::GKAchievementHandler;
  StageLog* log = nullptr;
  void didShowAchievementNotification(Plaudette& p) override { log->note("didShow", p); }
  void didHideAchievementNotification(Plaudette& p) override {
    log->note("didHide", p);
    GKAchievementHandler::didHideAchievementNotification(p);
  }
};

TEST(AchievementBanner, AnnouncementsAreShownOneAtATimeInOrder) {
  zroverlay::Overlay overlay;
  overlay.setViewport(320, 480, 1.0f);
  QueueWatcher handler(overlay.root().shared_from_this(), "/nonexistent");
  StageLog log;
  handler.log = &log;
  handler.notifyAchievementTitle("First", "1");
  handler.notifyAchievementTitle("Second", "2");
  handler.notifyAchievement({"third", "Third", "3"});
  EXPECT_EQ(handler.queue().size(), 3u);
  EXPECT_EQ(overlay.root().children().size(), 1u);  // only the first is on show
  run(overlay, log, 8.0);
  EXPECT_EQ(log.stages, (std::vector<std::string>{"didShow First", "didHide First", "didShow Second",
                                                  "didHide Second", "didShow Third", "didHide Third"}));
  log.expectIntervals({0.4, 2.15, 0.4, 2.15, 0.4, 2.15});
  EXPECT_TRUE(handler.queue().empty());
  EXPECT_TRUE(overlay.root().children().empty());
}

}  // namespace
}  // namespace zrplugins
