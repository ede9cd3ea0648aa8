// The player's start-up on the virtual clock: the start gate in both orders (the game starts once, the start-up
// screen goes 1.0 s later, the network's state is announced once), the loading indicator, the telemetry of the
// life cycle read from a recording analytics client and the metrics store, and bundles with no or several game
// projects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ShellHarness.h"
#include "TelemetryFixtures.h"
#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRClock.h"
#include "ZRMainLoop.h"
#include "ZRMainQueue.h"
#include "ZRShellNotifications.h"
#include "ZestrelPlayerAppDelegate.h"

namespace {

using Lines = std::vector<std::string>;

// Stands in for the cross-promotion plug-in and counts its start-up offers.
struct CrossPromotionProbe : zrshell::ZRPluginSupport {
  using ZRPluginSupport::ZRPluginSupport;
  static const char* pluginIdentifier() { return "zestrelNetwork"; }
  void showMoreGamesOnStartup() override { ++offers; }
  static inline int offers = 0;
};

class Startup {
 public:
  explicit Startup(const zrtest::ShellOptions& options = {}) {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) setenv(name, m_home.str().c_str(), 1);
    zrtest::prepareShellBundle(bundle, options);
    CrossPromotionProbe::offers = 0;
    m_tokens.push_back(center().addObserver(zrshell::ZRNetworkReachabilityChangedNotification, nullptr,
                                            [this](const zrplatform::Notification&) {
                                              startTicks.push_back(zrplatform::mainLoop().ticks());
                                            }));
  }
  ~Startup() {
    delegate.reset();
    for (auto token : m_tokens) center().removeObserver(token);
    zrplatform::mainQueue().drain();
    zrplatform::clock::useReal();
    zrplatform::sharedApplication().reset();
    zrplatform::setCurrentDevice(zrplatform::DeviceProfile{});
    zrplatform::setMainBundle("");
  }

  static zrplatform::NotificationCenter& center() { return zrplatform::defaultCenter(); }

  void launch() {
    zrshell::ZRAppDelegateServices services;
    services.telemetry = &telemetry.lifecycle();
    services.makeSurface = zrtest::makeDeviceSurface;
    services.plugins = {zrshell::ZRPluginFactory::of<CrossPromotionProbe>()};
    services.telemetrySendSeconds = 1;
    delegate = std::make_unique<zrshell::ZestrelPlayerAppDelegate>(std::move(services));
    std::string error;
    ASSERT_TRUE(delegate->applicationDidFinishLaunching(&error)) << error;
    delegate->makeKeyAndVisible();
  }
  zrshell::ZRGameViewController& controller() { return *delegate->gameViewController(); }
  Lines plays() { return zrtest::takeScriptLog(controller().gameState()->luaState, {"play"}); }
  uint64_t ticks() const { return zrplatform::mainLoop().ticks(); }

  zrtest::TempDir bundle;
  zrtest::LifecycleHarness telemetry;
  std::unique_ptr<zrshell::ZestrelPlayerAppDelegate> delegate;
  std::vector<uint64_t> startTicks;  // when the network's state was announced: the game's start

 private:
  zrtest::TempDir m_home;
  std::vector<zrplatform::NotificationCenter::Token> m_tokens;
};

TEST(StartGate, TheGameStartsOnceOnTheLaterOfTheLoadAndTheStartUpScreen) {
  struct Row {
    const char* name;
    bool introFirst;  // the start-up screen is done before the load has run
    uint64_t startTick;
    int offers;  // the start-up offer is made only when the screen ends last
  } rows[] = {{"load first", false, 300, 1},
              // The load runs once a frame showing the start-up screen has been presented: the first tick only sets
              // up the framebuffer, the second draws the screen, and the game shows at the third.
              {"start-up screen first", true, 3, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Startup s;
    s.launch();
    const uint64_t launchedAt = s.ticks();
    if (row.introFirst) s.delegate->startUpViewController()->done();
    EXPECT_TRUE(s.delegate->introFinished() == row.introFirst && !s.delegate->gameReady());
    zrtest::playTicks(static_cast<int>(row.startTick) - 1);
    EXPECT_TRUE(s.startTicks.empty());
    EXPECT_EQ(s.controller().overlay().screens().size(), 1u);  // the start-up screen
    zrtest::playTicks(2);  // a start between two ticks shows at the later
    ASSERT_EQ(s.startTicks, (std::vector<uint64_t>{launchedAt + row.startTick}));
    EXPECT_EQ(s.plays(), Lines{"play"});
    EXPECT_TRUE(s.controller().overlay().screens().empty());
    EXPECT_EQ(CrossPromotionProbe::offers, row.offers);
    EXPECT_NE(s.delegate->reachability(), nullptr);

    zrtest::playTicks(58);
    EXPECT_NE(s.delegate->startUpViewController(), nullptr);
    zrtest::playTicks(1);  // 1.0 s after the start
    EXPECT_EQ(s.delegate->startUpViewController(), nullptr);
    // Faded in: nothing of the start-up is left over the game; it started only once.
    EXPECT_FALSE(s.controller().overlay().showsAnything());
    s.delegate->setGameReady(true);
    s.delegate->setIntroFinished(true);
    EXPECT_EQ(s.startTicks.size(), 1u);
    EXPECT_TRUE(s.plays().empty());
  }
}

TEST(StartGate, ReportsTheLifeCycleToTelemetryInOrder) {
  Startup s;
  std::vector<size_t> hibernatePosts;  // the reports already made when the hibernation was posted
  auto token = Startup::center().addObserver(zrshell::ZRAppWillHibernate, nullptr, [&](const zrplatform::Notification&) {
    hibernatePosts.push_back(s.telemetry.reports().size());
  });
  s.launch();
  zrplatform::Application& app = zrplatform::sharedApplication();
  app.resignActive();
  app.becomeActive();  // before the game started: no "playGame"
  EXPECT_EQ(s.telemetry.reports(),
            (Lines{"start", "Developer/firstLaunch/34", "Lifecycle/firstLaunch/34", "Lifecycle/appLaunch/34"}));
  EXPECT_EQ(s.telemetry.metrics.defaults->boolean("firstLaunch"), true);

  zrtest::playTicks(300);
  app.enterBackground();
  ASSERT_EQ(hibernatePosts, (std::vector<size_t>{6}));
  app.enterForeground();
  s.delegate.reset();
  Startup::center().removeObserver(token);
  EXPECT_EQ(s.telemetry.reports(),
            (Lines{"start", "Developer/firstLaunch/34", "Lifecycle/firstLaunch/34", "Lifecycle/appLaunch/34",
                   "Developer/playGame/12", "Lifecycle/playGame/34", "Lifecycle/appHibernate/34", "end", "start",
                   "Lifecycle/appResume/34", "Developer/playGame/12", "Lifecycle/playGame/34",
                   "Lifecycle/appStop/34", "end"}));
  // The metrics: a session opened at launch, the resume's event, then the session closed at the end.
  const Lines records = s.telemetry.metrics.storedRecords();
  ASSERT_GE(records.size(), 3u);
  EXPECT_NE(records[0].find(R"("dt":"s")"), std::string::npos) << records[0];
  EXPECT_NE(records[1].find(R"("n":"appResume")"), std::string::npos) << records[1];
  EXPECT_NE(records[2].find(R"("dt":"c")"), std::string::npos) << records[2];
}

TEST(LoadingIndicator, IsShownAndHiddenOnceEachInTheCornerOfTheScreen) {
  Startup s({.device = "320x568@2"});
  s.launch();
  int sceneChanges = 0;
  auto token = Startup::center().addObserver(zrshell::ZRSceneDidChangeNotification, nullptr,
                                             [&](const zrplatform::Notification&) { ++sceneChanges; });
  auto& root = s.controller().overlay().root();
  auto square = s.delegate->roundedRectView();
  auto count = [&] { return std::count(root.children().begin(), root.children().end(), square); };

  s.delegate->gameLoadingWillStart(s.controller());
  s.delegate->gameLoadingWillStart(s.controller());  // nested: still one indicator
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(square->frame(), (zroverlay::Rect{279, 527, 41, 41}));
  EXPECT_TRUE(s.delegate->activityIndicator()->isAnimating());
  EXPECT_FALSE(s.delegate->activityIndicator()->hidden());

  s.delegate->gameLoadingWillEnd(s.controller());
  s.delegate->gameLoadingWillEnd(s.controller());
  EXPECT_EQ(count(), 0);
  EXPECT_FALSE(s.delegate->activityIndicator()->isAnimating());
  EXPECT_TRUE(s.delegate->activityIndicator()->hidden());
  EXPECT_EQ(sceneChanges, 2);
  Startup::center().removeObserver(token);
}

TEST(LoadingIndicator, ASceneLoadOfTheScriptsLeavesNothingShownOnceTheGameRuns) {
  Startup s({.script = "function loadInitialScene() callbacks.loadingWillStart(); callbacks.loadingWillEnd() end"});
  int hiddenAtSceneChange = 0;
  auto token = Startup::center().addObserver(zrshell::ZRSceneDidChangeNotification, nullptr,
                                             [&](const zrplatform::Notification&) {
                                               hiddenAtSceneChange += !s.delegate->isActiveIndicatorDisplayed();
                                             });
  s.launch();
  zrtest::playTicks(320);
  EXPECT_EQ(hiddenAtSceneChange, 1);
  EXPECT_EQ(s.startTicks.size(), 1u);
  EXPECT_FALSE(s.controller().overlay().showsAnything());
  Startup::center().removeObserver(token);
}

TEST(GameProjects, TheLastByNameIsLoadedAndTheGameStartsEvenWithoutOne) {
  struct Row {
    Lines files;
    const char* loaded;
    const char* logged;
  } rows[] = {
      {{}, "", "the bundle has no game project"},
      {{"b.gameproj", "a.gameproj", "c.gameproj"}, "c.gameproj", "the bundle holds 3 game projects"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.loaded);
    Startup s;
    std::filesystem::remove(s.bundle.path() / "game.gameproj");
    for (const auto& file : row.files) s.bundle.write(file, "");
    zrtest::LogCapture log;
    s.launch();
    zrtest::playTicks(300);
    EXPECT_TRUE(log.contains(row.logged)) << log.text();
    const std::string loaded = *row.loaded ? s.bundle.str() + "/" + row.loaded : "";
    EXPECT_EQ(s.controller().currentGamePath(), loaded);
    EXPECT_EQ(s.startTicks.size(), 1u);
  }
}

TEST(Orientations, TheWindowTurnsUpsideDownOnlyWhenTheGameListsIt) {
  struct Row {
    const char* list;
    int mask;
  } rows[] = {
      {"", 26},
      {"<string>UIInterfaceOrientationLandscapeRight</string>", 26},
      {"<string>UIInterfaceOrientationPortrait</string><string>UIInterfaceOrientationPortraitUpsideDown</string>", 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.list);
    Startup s({.infoKeys = std::string("<key>UISupportedInterfaceOrientations</key><array>") + row.list + "</array>"});
    zrshell::ZestrelPlayerAppDelegate delegate(zrshell::ZRAppDelegateServices{});
    EXPECT_EQ(delegate.supportedInterfaceOrientationsForWindow(), row.mask);
  }
}

}  // namespace
