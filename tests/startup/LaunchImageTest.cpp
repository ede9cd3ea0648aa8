// The start-up screen's launch image: the name chosen for each device and orientation, the file it resolves to
// among the bundle's images, the frame it is shown in, and a bundle without one; and the screen's 5.0 s on the
// virtual clock, a whole number of frames at any frame rate.
#include <gtest/gtest.h>

#include <thread>

#include "GoldenPNG.h"
#include "ShellHarness.h"
#include "TestSupport.h"
#include "ZRClock.h"
#include "ZRMainLoop.h"
#include "ZRPropertyList.h"
#include "ZRStartUpViewController.h"

namespace {

using zrplatform::DeviceIdiom;
using zrshell::LaunchScreenFacts;
using zrshell::ZROrientationSupport;

const char* const kPortrait = "UIInterfaceOrientationPortrait";
const char* const kLandscapeRight = "UIInterfaceOrientationLandscapeRight";
const char* const kLandscapeLeft = "UIInterfaceOrientationLandscapeLeft";

struct LaunchImages {
  LaunchImages() {
    for (const char* name : {"Default.png", "Default@2x.png", "Default-568h@2x.png", "Default-667h@2x.png",
                             "Default-736h@3x.png", "Default-Portrait~ipad.png", "Default-Portrait@2x~ipad.png",
                             "Default-Landscape~ipad.png", "Default~iphone.png"})
      EXPECT_EQ(zrtest::writePNG({1, 1, {10, 20, 30, 255}}, (dir.path() / name).string()), "");
  }
  zrtest::TempDir dir;
};

struct Choice {
  const char* screen;  // the case, for the failure message
  double width, height, scale;
  DeviceIdiom idiom;
  int orientation;
  std::vector<std::string> supported;
  const char* name;
  bool portrait;
  const char* file;
  float frameWidth, frameHeight;
};

TEST(LaunchImage, IsChosenForTheScreenAndTheOrientationTheGameStartsIn) {
  LaunchImages images;
  const DeviceIdiom phone = DeviceIdiom::Phone, pad = DeviceIdiom::Pad;
  const std::vector<Choice> table = {
      {"414x736@3", 414, 736, 3, phone, 1, {kPortrait}, "Default-736h", true, "Default-736h@3x.png", 414, 736},
      {"375x667@2", 375, 667, 2, phone, 1, {kPortrait}, "Default-667h", true, "Default-667h@2x.png", 375, 667},
      // 667 points take their own image only at scale 2; the plain name falls back to the largest scale there is.
      {"375x667@3", 375, 667, 3, phone, 1, {kPortrait}, "Default", true, "Default@2x.png", 375, 667},
      {"320x568@2", 320, 568, 2, phone, 1, {kPortrait}, "Default-568h", true, "Default-568h@2x.png", 320, 568},
      {"320x480@2", 320, 480, 2, phone, 1, {kPortrait}, "Default", true, "Default@2x.png", 320, 480},
      {"320x480@1", 320, 480, 1, phone, 1, {kPortrait}, "Default", true, "Default~iphone.png", 320, 480},
      // A phone held in landscape for a landscape game: the frame stays portrait-shaped.
      {"480x320@1", 480, 320, 1, phone, 3, {kLandscapeRight}, "Default", false, "Default~iphone.png", 320, 480},
      // A pad whose game lists only landscapes takes the landscape image, in a landscape-shaped frame.
      {"768x1024@2 pad", 768, 1024, 2, pad, 1, {kLandscapeLeft}, "Default-Landscape~ipad", false,
       "Default-Landscape~ipad.png", 1024, 768},
      {"768x1024@2 pad", 768, 1024, 2, pad, 1, {kPortrait, kLandscapeLeft}, "Default-Portrait~ipad", true,
       "Default-Portrait@2x~ipad.png", 768, 1024},
      // Held in an orientation the game does not list: the first one listed decides.
      {"1024x768@1 pad", 1024, 768, 1, pad, 3, {kPortrait}, "Default-Portrait~ipad", true,
       "Default-Portrait~ipad.png", 1024, 768},
      // Nothing listed: portrait.
      {"768x1024@1 pad", 768, 1024, 1, pad, 4, {}, "Default-Portrait~ipad", true, "Default-Portrait~ipad.png", 768,
       1024},
  };
  zrplatform::NotificationCenter center;
  const zrplatform::PropertyList info = zrplatform::PropertyList::dictionary();
  for (const Choice& c : table) {
    SCOPED_TRACE(c.screen);
    LaunchScreenFacts facts{c.width, c.height, c.scale, c.idiom, c.orientation, ZROrientationSupport(c.supported)};
    zrshell::ZRStartUpViewController screen(info, facts, images.dir.str(), {}, zrplatform::mainLoop(), center);
    auto& image = screen.imageViewController();
    EXPECT_EQ(image.imageName(), c.name);
    EXPECT_EQ(image.portraitOrientationSupport(), c.portrait);
    EXPECT_EQ(image.imageFile(), images.dir.str() + "/" + c.file);
    EXPECT_EQ(screen.imageView()->frame().size(), (zroverlay::Size{c.frameWidth, c.frameHeight}));
    // Turned a quarter exactly when the frame's shape is not the screen's.
    const bool turned = (c.frameWidth > c.frameHeight) != (c.width > c.height);
    EXPECT_EQ(screen.imageView()->rotation() != 0.0f, turned);
    EXPECT_EQ(screen.supportedInterfaceOrientations(), c.idiom == pad ? (c.portrait ? 6 : 24) : 2);
  }
}

TEST(LaunchImage, ABundleWithoutOneOrWithAnUnreadableOneShowsAPlainScreen) {
  zrtest::TempDir empty;
  zrtest::TempDir broken;
  broken.write("Default.png", "not a picture");
  zrplatform::NotificationCenter center;
  const zrplatform::PropertyList info = zrplatform::PropertyList::dictionary();
  for (const zrtest::TempDir* dir : {&empty, &broken}) {
    zrtest::LogCapture log;
    LaunchScreenFacts facts{320, 480, 1, DeviceIdiom::Phone, 1, ZROrientationSupport({kPortrait})};
    zrshell::ZRStartUpViewController screen(info, facts, dir->str(), {}, zrplatform::mainLoop(), center);
    auto& image = screen.imageViewController();
    EXPECT_EQ(image.view()->image(), nullptr);
    EXPECT_EQ(image.imageFile(), "");
    EXPECT_TRUE(log.contains("the start-up screen is plain")) << log.text();
  }
}

// A start reads the image ahead of the screen, while the GL driver loads: the next screen that shows the same file
// shows what was read then, once; a read of another file is not shown.
TEST(LaunchImage, AnImageReadAheadIsShownOnceByTheNextScreenOfTheSameFile) {
  LaunchImages images;
  const std::string file = (images.dir.path() / "Default~iphone.png").string();
  zrplatform::NotificationCenter center;
  const zrplatform::PropertyList info = zrplatform::PropertyList::dictionary();
  const LaunchScreenFacts phone{320, 480, 1, DeviceIdiom::Phone, 1, ZROrientationSupport({kPortrait})};
  const LaunchScreenFacts pad{768, 1024, 1, DeviceIdiom::Pad, 1, ZROrientationSupport({kPortrait})};
  auto shownWidth = [&](const LaunchScreenFacts& facts) {
    zrshell::ZRStartUpViewController screen(info, facts, images.dir.str(), {}, zrplatform::mainLoop(), center);
    auto image = screen.imageViewController().view()->image();
    return image ? image->size().width : 0.0f;
  };
  struct Case {
    const char* what;
    const LaunchScreenFacts* readAhead;  // null: nothing read ahead
    float firstWidth;                    // the width the first screen shows; a second one always reads the file
  };
  for (const Case& c : {Case{"the same file", &phone, 1}, Case{"another file", &pad, 2}, Case{"nothing", nullptr, 2}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(zrtest::writePNG({1, 1, {10, 20, 30, 255}}, file), "");
    if (c.readAhead) zrshell::ZRLoadingImageViewController::readImageAhead(*c.readAhead, images.dir.str());
    ASSERT_EQ(zrtest::writePNG({2, 2, std::vector<uint8_t>(16, 200)}, file), "");
    EXPECT_EQ(shownWidth(phone), c.firstWidth);
    EXPECT_EQ(shownWidth(phone), 2.0f);
  }
}

TEST(LaunchImage, ProviderSettingsAreCheckedByPresenceAndNeverLogged) {
  struct Row {
    const char* provider;
    const char* keys;
    bool valid;
  } rows[] = {
      {"playhaven", "<key>ZRGamePH_Token</key><string>tok-123</string><key>ZRGamePH_Secret</key><string>sec-456</string>",
       true},
      {"playhaven", "<key>ZRGamePH_Token</key><string>tok-123</string>", false},
      {"zestrelNetwork", "", true},
      {"other", "", false},
      {"", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.provider) + " " + row.keys);
    auto info = zrplatform::PropertyList::parse(std::string("<plist><dict><key>StartupProvider</key><string>") +
                                                row.provider + "</string>" + row.keys + "</dict></plist>");
    zrtest::LogCapture log;
    zrtest::TempDir dir;
    zrplatform::NotificationCenter center;
    LaunchScreenFacts facts{320, 480, 1, DeviceIdiom::Phone, 1, ZROrientationSupport({kPortrait})};
    zrshell::ZRStartUpViewController screen(info, facts, dir.str(), {}, zrplatform::mainLoop(), center);
    EXPECT_EQ(screen.configurationIsValid(), row.valid);
    EXPECT_FALSE(log.contains("tok-123") || log.contains("sec-456"));
  }
}

// Counts the ticks for the loop and checks the screen after each.
struct FrameCounter : zrplatform::TickObserver {
  bool needsTicks() const override { return true; }
};

TEST(StartUpScreen, EndsAfterFiveSecondsOfFramesAtAnyRate) {
  zrtest::TempDir dir;
  zrplatform::NotificationCenter center;
  const zrplatform::PropertyList info = zrplatform::PropertyList::dictionary();
  zrplatform::MainLoop& loop = zrplatform::mainLoop();
  zrplatform::clock::useVirtual();
  for (double fps : {60.0, 30.0, 25.0, 7.0, 3.0, 120.0}) {
    SCOPED_TRACE(fps);
    loop.useVirtualDisplay(fps, false);
    int finishedAt = 0;
    int ticks = 0;
    LaunchScreenFacts facts{320, 480, 1, DeviceIdiom::Phone, 1, ZROrientationSupport({kPortrait})};
    int reports = 0;
    zrshell::ZRStartUpViewController screen(info, facts, dir.str(), [&] { ++reports; }, loop, center);
    FrameCounter counter;
    loop.setTickObserver(&counter);
    const int expected = static_cast<int>(5.0 * fps + 0.5);
    while (ticks < expected + 5) {
      const uint64_t before = loop.ticks();
      while (loop.ticks() == before) loop.runOnce(0);
      ++ticks;
      if (screen.isDone() && !finishedAt) finishedAt = ticks;
    }
    loop.setTickObserver(nullptr);
    EXPECT_EQ(finishedAt, expected);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(screen.progressLoadingView()->hidden());
  }
  zrplatform::clock::useReal();
}

TEST(StartUpScreen, WaitsForAProvidersScreenAndReportsItsEndOnce) {
  zrtest::TempDir dir;
  zrplatform::NotificationCenter center;
  int posted = 0;
  center.addObserver(zrshell::ZRIntroScreenFinished, nullptr, [&](const zrplatform::Notification&) { ++posted; });
  const zrplatform::PropertyList info = zrplatform::PropertyList::dictionary();
  LaunchScreenFacts facts{320, 480, 1, DeviceIdiom::Phone, 1, ZROrientationSupport({kPortrait})};
  int reports = 0;
  zrshell::ZRStartUpViewController screen(info, facts, dir.str(), [&] { ++reports; }, zrplatform::mainLoop(), center);
  EXPECT_EQ(posted, 1);
  screen.showMoreGamesView();
  screen.loadEndScreen();
  EXPECT_EQ(reports, 0);
  screen.adDismissed();
  EXPECT_EQ(reports, 1);
  screen.done();
  screen.adError();
  std::thread other([&] { screen.done(); });
  other.join();
  EXPECT_EQ(reports, 1);
}

}  // namespace
