// The game view controller and its view driving a recording engine script: load order, the first frame, nested
// pauses, hibernation, threads, orientation, memory warnings, loads, touches and pixels, teardown.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ShellHarness.h"
#include "ZipArchive.h"
#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRDeviceProfile.h"
#include "ZRMainQueue.h"
#include "ZRWindowEvents.h"
#include "ZRWindowOrientation.h"

namespace {

using zrtest::ShellHarness;
using zrtest::ShellOptions;
using Lines = std::vector<std::string>;

const Lines kLifeCycle = {"play", "systemInitiatedPause", "behaviorInitiatedPause", "raiseExternalEvent",
                          "deviceOrientationChanged"};

TEST(GameViewController, LoadsInOrderAndPlaysTheFirstFrameAtOnce) {
  ShellHarness shell;
  EXPECT_EQ(shell.log(), (Lines{"initEngine"}));
  shell.controller().viewDidAppear();  // the view exists: its touches are reset
  EXPECT_EQ(shell.log(), (Lines{"touchCancel", "mouseUp 0 0"}));
  EXPECT_FALSE(shell.controller().readyToPlay());
  shell.controller().loadGameFromPath(shell.bundle().str() + "/game.gameproj");
  EXPECT_EQ(shell.log(), (Lines{"loadProject", "loadInitialScene", "setScreenSize 320 480"}));
  shell.controller().play();
  // No orientation is listed as supported: the first fallback, portrait (engine code 2).
  EXPECT_EQ(shell.log(), (Lines{"touchCancel", "mouseUp 0 0", "play", "update 0.000", "touchCancel", "mouseUp 0 0",
                                "deviceOrientationChanged 2 false"}));
  EXPECT_TRUE(shell.controller().readyToPlay());
  shell.ticks(2);
  EXPECT_EQ(shell.log(), (Lines{"update 0.017", "update 0.017"}));
}

TEST(GameViewController, EachFrameDrawnIsShownOnceBetweenItsPresentHandlers) {
  ShellHarness shell;
  Lines calls;
  shell.view().setWillPresentHandler([&] { calls.push_back("will"); });
  shell.view().setDidPresentHandler([&] { calls.push_back("did"); });
  shell.launch();
  EXPECT_EQ(calls, (Lines{"will", "did"}));  // the first frame, drawn as the game starts
  shell.ticks(2);
  EXPECT_EQ(calls, (Lines{"will", "did", "will", "did", "will", "did"}));
  // A paused game with nothing over it draws nothing, so nothing is shown.
  shell.controller().pauseInitiatedBySystem(false);
  calls.clear();
  shell.ticks(3);
  EXPECT_EQ(calls, Lines{});
}

TEST(GameViewController, PausesNestAndHibernationFollowsThePlayState) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    Lines calls;
    int pauseCount;
  } cases[] = {
      {"nested", {"pause-", "pause-", "play"}, {"behaviorInitiatedPause", "deviceOrientationChanged 2 false"}, 1},
      {"nested, resumed", {"pause-", "pause-", "play", "play"},
       {"behaviorInitiatedPause", "deviceOrientationChanged 2 false", "play", "deviceOrientationChanged 2 false"}, 0},
      {"play while playing", {"play"}, {"play", "deviceOrientationChanged 2 false"}, 0},
      {"resign, become active", {"resign", "active"},
       {"systemInitiatedPause", "raiseExternalEvent AppHibernateStart 0", "raiseExternalEvent AppHibernateResume 0",
        "play", "deviceOrientationChanged 2 false"}, 0},
      {"resign under a plug-in's pause", {"pause-", "resign", "active"}, {"behaviorInitiatedPause"}, 1},
      {"play twice, resign", {"play", "play", "resign"},
       {"play", "deviceOrientationChanged 2 false", "play", "deviceOrientationChanged 2 false",
        "systemInitiatedPause", "raiseExternalEvent AppHibernateStart 0"}, 1},
      {"interruption", {"interrupt", "resume sound"}, {"systemInitiatedPause", "play"}, 0},
  };
  for (const auto& c : cases) {
    ShellHarness shell;
    shell.launch();
    shell.log();
    for (const std::string& step : c.steps) {
      auto& app = zrplatform::sharedApplication();
      if (step == "pause-") shell.controller().pauseInitiatedBySystem(false);
      if (step == "play") shell.controller().play();
      if (step == "resign") app.resignActive();
      if (step == "active") app.becomeActive();
      if (step == "interrupt") shell.view().beginInterruption();
      if (step == "resume sound") shell.view().endInterruption();
    }
    EXPECT_EQ(shell.log(kLifeCycle), c.calls) << c.name;
    EXPECT_EQ(shell.view().pauseCount(), c.pauseCount) << c.name;
    EXPECT_EQ(shell.view().playing(), c.pauseCount == 0) << c.name;
    EXPECT_FALSE(shell.controller().observesDidBecomeActive() && zrplatform::sharedApplication().isActive())
        << c.name;
  }
}

TEST(GameViewController, PauseAndPlayFromAnotherThreadWaitForTheMainQueue) {
  ShellHarness shell;
  shell.launch();
  shell.log();
  std::thread other([&] {
    shell.controller().pauseInitiatedBySystem(true);
    shell.controller().play();
  });
  other.join();
  EXPECT_EQ(shell.log(kLifeCycle), Lines{});
  EXPECT_TRUE(shell.view().playing());
  zrplatform::mainQueue().drain();
  EXPECT_EQ(shell.log(kLifeCycle), (Lines{"systemInitiatedPause", "play", "deviceOrientationChanged 2 false"}));

  // A call queued for a controller that is gone by the time the queue drains does nothing.
  std::thread late([&] { shell.controller().pauseInitiatedBySystem(true); });
  late.join();
  shell.destroy();
  EXPECT_EQ(zrplatform::mainQueue().drain(), 1u);
}

TEST(GameViewController, PausedTicksAndInactiveTicksUpdateNothingAndTheNextFrameCatchesUp) {
  ShellHarness shell;
  shell.launch();
  shell.log();
  shell.controller().pauseInitiatedBySystem(false);
  shell.ticks(3);
  EXPECT_EQ(shell.log({"update"}), Lines{});
  // Resumed by the view alone (as an interruption's end does), the controller no longer watches for resigning:
  // the game plays on while the application is inactive, but the ticks draw nothing.
  shell.view().play();
  zrplatform::sharedApplication().resignActive();
  shell.ticks(3);
  EXPECT_EQ(shell.log({"update"}), Lines{});
  zrplatform::sharedApplication().becomeActive();
  shell.ticks(1);
  EXPECT_EQ(shell.log({"update"}), Lines{"update 0.067"});
}

TEST(GameViewController, OrientationFollowsTheSupportedListAndTheFirstFrame) {
  const std::string landscapeOnly =
      "<key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationLandscapeRight</string>"
      "<string>UIInterfaceOrientationLandscapeLeft</string></array>";
  struct Case {
    std::string keys;
    int device;
    long long preferred;
    int mask;
  } cases[] = {
      {"", 1, 1, 0},                     // nothing listed: portrait, mask 0
      {landscapeOnly, 1, 4, 24},         // the device's portrait is not listed: lastOrientation (4) is
      {landscapeOnly, 3, 3, 24},         // the device's own orientation when listed
      {landscapeOnly, 5, 4, 24},         // lying flat is never supported
      {"<key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationPortrait</string></array>",
       6, 1, 2},
  };
  for (const auto& c : cases) {
    ShellHarness shell(ShellOptions{.infoKeys = c.keys});
    zrplatform::setDeviceOrientation(c.device);
    EXPECT_EQ(shell.controller().preferredInterfaceOrientationForPresentation(), c.preferred) << c.keys << c.device;
    EXPECT_EQ(shell.controller().supportedInterfaceOrientations(), c.mask) << c.keys;
  }

  ShellHarness shell(ShellOptions{.infoKeys = landscapeOnly});
  shell.controller().viewDidAppear();
  shell.view().setDirty(false);
  shell.log();
  zrplatform::setDeviceOrientation(zrplatform::kDeviceOrientationLandscapeLeft);  // 3: listed, before the first frame
  EXPECT_TRUE(shell.view().dirty());
  EXPECT_EQ(shell.controller().lastOrientation(), 4);
  EXPECT_EQ(shell.log(kLifeCycle), Lines{});
  shell.controller().play();
  shell.log();
  zrplatform::setDeviceOrientation(zrplatform::kDeviceOrientationLandscapeRight);  // 4, after it
  EXPECT_EQ(shell.controller().lastOrientation(), 4);
  EXPECT_EQ(shell.log(kLifeCycle), Lines{"deviceOrientationChanged 1 true"});
  zrplatform::setDeviceOrientation(zrplatform::kDeviceOrientationLandscapeLeft);
  EXPECT_EQ(shell.controller().lastOrientation(), 3);
  EXPECT_EQ(shell.log(kLifeCycle), Lines{"deviceOrientationChanged 0 true"});
}

std::string supporting(std::initializer_list<const char*> names) {
  std::string keys = "<key>UISupportedInterfaceOrientations</key><array>";
  for (const char* name : names) keys += std::string("<string>UIInterfaceOrientation") + name + "</string>";
  return keys + "</array>";
}

// A window turned between wider and taller turns the device to an orientation of that shape the game supports, and
// the game is told of a rotation only when its interface turns: never to an orientation it is already in, nor to
// one it does not support. R (otherLandscape) turns the other way round within landscape.
TEST(GameViewController, AWindowsShapeTurnsTheGameOnlyWhereItCanTurn) {
  struct Step {
    int width, height;  // a resize; 0 x 0: the turn key
    int device;         // the device's orientation after it
    Lines told;
  };
  struct Case {
    std::string keys;
    std::vector<Step> steps;
  } cases[] = {
      // Presented in its one orientation from the start, whatever the device: no turn rotates it.
      {supporting({"LandscapeLeft"}), {{480, 320, 4, {}}, {0, 0, 3, {}}, {0, 0, 4, {}}, {320, 480, 1, {}}}},
      {supporting({"Portrait"}), {{480, 320, 3, {}}, {320, 480, 1, {}}, {480, 320, 3, {}}}},
      {supporting({"Portrait", "LandscapeRight", "LandscapeLeft"}),
       {{480, 320, 3, {"deviceOrientationChanged 0 true"}}, {0, 0, 4, {"deviceOrientationChanged 1 true"}},
        {500, 320, 4, {}}, {320, 480, 1, {"deviceOrientationChanged 2 true"}}, {0, 0, 1, {}}, {320, 500, 1, {}}}},
  };
  for (const Case& c : cases) {
    ShellHarness shell(ShellOptions{.infoKeys = c.keys});
    shell.controller().viewDidAppear();
    shell.controller().play();
    shell.log();
    for (const Step& step : c.steps) {
      if (step.width)
        zrshell::handleSurfaceResize(shell.view(), step.width, step.height);
      else
        zrplatform::setDeviceOrientation(zrshell::otherLandscape(zrplatform::currentDevice().orientation));
      SCOPED_TRACE(c.keys + " " + std::to_string(step.width) + "x" + std::to_string(step.height));
      EXPECT_EQ(zrplatform::currentDevice().orientation, step.device);
      EXPECT_EQ(shell.log(kLifeCycle), step.told);
    }
  }
}

TEST(GameViewController, AMemoryWarningFlushesAssetsAndSurvivesWhateverTheManagerIs) {
  struct Case {
    const char* manager;
    bool flushed;
  } cases[] = {
      {"sharedAssetManager = nil", false},
      {"sharedAssetManager = 42", false},
      {"sharedAssetManager = setmetatable({}, { __index = function() error('index raises') end })", false},
      {"sharedAssetManager = { flushAssets = function() error('flush raises') end }", false},
      {"sharedAssetManager = { flushAssets = 7 }", false},
      {"sharedAssetManager = { flushAssets = function(self) rec('flushAssets', self == sharedAssetManager) end }",
       true},
  };
  for (const auto& c : cases) {
    ShellHarness shell;
    shell.run(c.manager);
    shell.log();
    const int top = lua_gettop(shell.L());
    zrplatform::sharedApplication().receiveMemoryWarning();
    EXPECT_EQ(lua_gettop(shell.L()), top) << c.manager;
    EXPECT_EQ(shell.log(), c.flushed ? Lines{"flushAssets true"} : Lines{}) << c.manager;
  }
}

TEST(GameViewController, ALoadCatchesUpAtOnceAndIgnoresTouchesUntilTheNextFrame) {
  ShellHarness shell(ShellOptions{.script = R"(
    function update(dt)
      rec(string.format("update %.3f", dt))
      if RELOAD then RELOAD = false; callbacks.loadingWillStart(); callbacks.loadingWillEnd() end
    end)"});
  shell.launch();
  shell.run("RELOAD = true");
  shell.log();
  shell.ticks(1);
  // The frame's update, then the catch-up update inside it, and the touches reset as the load ends.
  EXPECT_EQ(shell.log(), (Lines{"update 0.017", "update 0.000", "touchCancel", "mouseUp 0 0"}));
  EXPECT_TRUE(shell.view().loading());
  shell.view().touchesBegan({{1, 10, 10}});
  EXPECT_EQ(shell.log({"touchDown"}), Lines{});
  shell.ticks(1);
  EXPECT_FALSE(shell.view().loading());
  shell.view().touchesBegan({{1, 10, 10}});
  EXPECT_EQ(shell.log({"touchDown"}), Lines{"touchDown 5 5 1 1"});
}

TEST(GameViewController, TouchesTakeSlotsAndAccelerometerSamplesWaitForTheFrame) {
  ShellHarness shell;
  shell.launch();
  shell.log();
  for (int finger = 1; finger <= 12; ++finger) shell.view().touchesBegan({{finger * 10, 20.0 * finger, 40}});
  shell.view().touchesMoved({{120, 1, 1}});  // the twelfth: never reported
  shell.view().touchesEnded({{120, 1, 1}, {10, 2, 4}});
  shell.view().touchesBegan({{130, 6, 8}});  // the freed first slot
  Lines lines = shell.log({"touchDown", "touchMoved", "touchUp"});
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "touchDown 10 20 1 1");
  EXPECT_EQ(lines[10], "touchDown 110 20 11 11");
  EXPECT_EQ(lines[11], "touchUp 1 2 1 10");
  EXPECT_EQ(lines[12], "touchDown 3 4 1 11");

  shell.view().accelerometerDidAccelerate(0.5, 0, -1);
  shell.view().accelerometerDidAccelerate(0.25, -1, 0);  // only the latest reaches the scripts
  EXPECT_EQ(shell.log({"accelerated"}), Lines{});
  shell.ticks(2);
  EXPECT_EQ(shell.log({"accelerated", "update"}), (Lines{"accelerated 0.25 -1 0", "update 0.017", "update 0.017"}));
  shell.controller().pauseInitiatedBySystem(false);
  shell.view().accelerometerDidAccelerate(1, 1, 1);  // paused: not kept
  shell.controller().play();
  shell.ticks(1);
  EXPECT_EQ(shell.log({"accelerated"}), Lines{});
}

// The scene is built by the engine script's initEngine, before any game loads: it must draw all the same. Its
// clear (blue) stays inside the game, and bars that hold anything before a frame (as a window's back buffer may
// after a swap) are black again in it.
TEST(GameViewController, TheGameIsLetterboxedAndATouchAtTheBarsEdgeIsTheGamesEdge) {
  ShellHarness shell(ShellOptions{.device = "320x568@2", .script = R"(
    function initEngine()
      local SG = scenegraph
      scene = SG.scene.new(nil, nil)
      local space = scene:createSpace(SG.ortho2DSpace)
      space.width:setValue(320, true)
      space.height:setValue(480, true)
      space.far:setValue(1, true)
      local blue = space:createNode(SG.colorNode)
      blue.r:setValue(0) blue.g:setValue(0) blue.b:setValue(1) blue.a:setValue(1)
      space:createNode(SG.clearNode).color:setValue(blue.output)
      local red = space:createNode(SG.colorNode)
      red.r:setValue(1) red.g:setValue(0) red.b:setValue(0) red.a:setValue(1)
      local sprite = space:createNode(SG.spriteNode)
      sprite.width:setValue(320) sprite.height:setValue(480)
      sprite.x:setValue(160, true) sprite.y:setValue(240, true)
      sprite.color:setValue(red.output)
    end
    function update(dt) scene:render() end)"});
  shell.launch();
  shell.ticks(1);
  shell.view().surface().makeCurrent();
  const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (scissored) glEnable(GL_SCISSOR_TEST);
  shell.ticks(1);
  const auto fit = shell.view().viewportFit().viewport;
  EXPECT_EQ(fit.y, 88);
  EXPECT_EQ(fit.height, 960);
  shell.view().surface().makeCurrent();
  const std::vector<uint8_t> pixels = shell.view().surface().readPixels();  // bottom row first
  auto at = [&](int x, int yFromTop) {
    const size_t index = (static_cast<size_t>(1136 - 1 - yFromTop) * 640 + x) * 4;
    return std::vector<int>{pixels[index], pixels[index + 1], pixels[index + 2]};
  };
  // Rows 0-87 and 1048-1135 are the bars; the game's sprite covers the rows between (its rasterised edge may
  // fall a row either way).
  for (int y : {0, 86, 1049, 1135}) EXPECT_EQ(at(320, y), (std::vector<int>{0, 0, 0})) << "bar row " << y;
  for (int y : {89, 568, 1046}) EXPECT_EQ(at(320, y), (std::vector<int>{255, 0, 0})) << "game row " << y;

  shell.log();
  shell.view().touchesBegan({{1, 320, 88}, {2, 0, 87}});
  EXPECT_EQ(shell.log({"touchDown"}), (Lines{"touchDown 160 0 1 1", "touchDown 0 -0.5 2 2"}));
}

TEST(GameViewController, TeardownShutsTheEngineDownAndDropsQueuedWork) {
  ShellHarness shell(ShellOptions{.script = R"(
    function shutdownEngine()
      local f = io.open(SHUTDOWN_FILE, "w") f:write("shut down") f:close()
    end)"});
  const std::string marker = shell.bundle().str() + "/shutdown.txt";
  shell.run("SHUTDOWN_FILE = '" + marker + "'");
  shell.launch();
  shell.run("callbacks.gameDidEnd()");  // queued for the controller
  shell.destroy();
  EXPECT_EQ(zrplatform::mainQueue().drain(), 1u);
  std::ifstream file(marker);
  std::string text;
  std::getline(file, text);
  EXPECT_EQ(text, "shut down");
}

TEST(GameViewController, AZippedGameIsExtractedBesideItsArchiveAndTheWorkingFolderStays) {
  struct Case {
    const char* what;
    zrtest::ZipEntries entries;
    bool loads;
  } cases[] = {
      {"a project with its object", {{"game.gameproj/", ""}, {"game.gameproj/object.xml", "<object/>"}}, true},
      {"a project without one", {{"game.gameproj/", ""}, {"game.gameproj/other.xml", ""}}, false},
      {"no project", {{"readme.txt", "no game here"}}, false},
  };
  for (const auto& c : cases) {
    ShellHarness shell;
    shell.log();
    zrtest::TempDir downloads;
    const std::string archive = downloads.str() + "/game.zip";
    zrtest::makeArchive(archive, c.entries);
    const auto workingFolder = std::filesystem::current_path();
    const auto loaded = shell.controller().loadZippedGameFromPath(archive);
    EXPECT_EQ(std::filesystem::current_path(), workingFolder) << c.what;
    EXPECT_TRUE(std::filesystem::exists(downloads.path() / c.entries.back().first)) << c.what;
    const std::string object = downloads.str() + "/game.gameproj/object.xml";
    EXPECT_EQ(loaded, c.loads ? std::optional(object) : std::nullopt) << c.what;
    EXPECT_EQ(shell.controller().currentGamePath(), c.loads ? object : "") << c.what;
    EXPECT_EQ(shell.log({"loadProject"}), c.loads ? Lines{"loadProject"} : Lines{}) << c.what;
  }
}

TEST(GameViewController, AMissingBundleFolderGivesNoController) {
  zrtest::LogCapture log;
  zrplatform::setMainBundle("/nonexistent/bundle");
  auto controller = zrshell::ZRGameViewController::initWithSavePath(nullptr, nullptr);
  EXPECT_FALSE(controller);
  EXPECT_TRUE(log.contains("ZRGameViewController: file /nonexistent/bundle not found in app bundle"));
  zrplatform::setMainBundle("");
}

}  // namespace
