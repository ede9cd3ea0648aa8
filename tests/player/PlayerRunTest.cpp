#include <gtest/gtest.h>

#include "PlayerRun.h"
#include "TestSupport.h"

using zrtest::TempDir;

namespace {

const char* kEngine = R"(
  function initEngine() print("init") end
  function loadProject(p) print("project " .. p:match("[^/]+$"))
    game = { attributes = { displaySize = { width = { _value = 200 }, height = { _value = 100 } } } }
    devices = { setScreenSize = function(self, w, h) print("screen " .. w .. "x" .. h) end }
  end
  function loadInitialScene() print("scene") end
  function play() print("play") end
  function systemInitiatedPause() print("pause") end
  local frames, time = 0, 0
  function update(dt) frames = frames + 1 time = time + dt end
  function touchDown(x, y, id, count) print(string.format("down %d %d %d %d", x, y, id, count)) end
  function touchUp(x, y, id, count) print(string.format("up %d %d", id, count)) end
  function raiseExternalEvent(name, values) print("event " .. name .. " " .. table.concat(values, ",")) end
  function shutdownEngine() print(string.format("updates %d time %.2f", frames, time)) end
)";

}  // namespace

TEST(PlayerRun, PlaysAGameThroughItsFramesAndEvents) {
  TempDir bundle, home;
  bundle.write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>t.game</string></dict></plist>");
  bundle.write("engine.lua", kEngine);
  bundle.write("game.gameproj", "");
  std::string events = bundle.write("events.txt",
                                    "2 touchdown 1 5 6\n2 touchdown 2 7 8\n3 touchup 1 5 6\n"
                                    "4 pause system\n4 event AppHibernateStart x y\n6 play\n");
  PlayerResult run = runPlayer("--frames 10 --fps 20 --events " + events + " " + bundle.str(), home.str());
  EXPECT_EQ(run.status, 0) << run.output;
  for (const char* line : {"init\n", "project game.gameproj\n", "scene\nscreen 200x100\nplay\n", "down 5 6 1 1\n",
                           "down 7 8 2 2\n", "up 1 1\n", "pause\nevent AppHibernateStart x,y\n",
                           "zrplayer: played 10 frames headless at 20 fps"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  // Frames 4 and 5 were paused: eight updates of 1/20 s.
  EXPECT_NE(run.output.find("updates 8 time 0.40"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::is_directory(home.path() / "zestrel/t.game/Documents"));
}

TEST(PlayerRun, RefusesBadBundlesAndOptionsWithAClearMessage) {
  TempDir home, empty;
  PlayerResult run = runPlayer(empty.str(), home.str());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("zrplayer: the bundle has no readable Info.plist"), std::string::npos) << run.output;

  run = runPlayer("--frames x " + empty.str(), home.str());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("usage: zrplayer"), std::string::npos);

  run = runPlayer(std::string("--frames 1 --events /nonexistent ") + ZR_DEMO_BUNDLE, home.str());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("cannot read the events file /nonexistent"), std::string::npos) << run.output;
}

TEST(PlayerRun, PlaysTheDemo) {
  TempDir home;
  PlayerResult run = runPlayer(std::string("--frames 130 --events ") + ZR_DEMO_BUNDLE + "/demo.events " + ZR_DEMO_BUNDLE,
                      home.str());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("SUCCESS load engine from"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Lua Error"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("demo: touch 1 down at 160,240 (1 held)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("demo: touch 1 plays the sound beep\n"), std::string::npos) << run.output;
}

TEST(PlayerRun, TheDemoCountsLaunchesAcrossRestarts) {
  TempDir home;
  for (const char* line : {"demo: launch 1\n", "demo: launch 2\n"}) {
    PlayerResult run = runPlayer(std::string("--frames 5 ") + ZR_DEMO_BUNDLE, home.str());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  }
}
