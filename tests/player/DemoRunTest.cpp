// Whole runs of the demo as a user starts them, headless with recorded events: the frame each run ends on against
// its golden PNG, and the same events giving the same PNG bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GoldenPNG.h"
#include "PlayerRun.h"
#include "TestSupport.h"

using zrtest::TempDir;

namespace {

// Each channel of each pixel may differ from the golden frame by this much: a rasteriser or text renderer of
// another version may round an edge a step differently, while a sprite, a spark or a letter out of place differs
// by far more.
constexpr int kTolerance = 3;

struct DemoRun {
  const char* name;  // also the golden file's stem
  std::string events;
  int frames;
};

const std::vector<DemoRun>& demoRuns() {
  static const std::vector<DemoRun> runs = {
      {"session", std::string(ZR_DEMO_BUNDLE) + "/demo.events", 430},
      {"taps", std::string(ZR_PLAYER_FIXTURES) + "/taps.events", 450},
  };
  return runs;
}

// Plays the demo through the run's events with a fresh save folder and answers the PNG of the last frame.
std::string playDemo(const DemoRun& demo, const TempDir& out, const std::string& file) {
  TempDir home;
  const std::string shot = (out.path() / file).string();
  PlayerResult run = runPlayer("--headless --device 320x480@1 --frames " + std::to_string(demo.frames) +
                                   " --events " + demo.events +
                                   " --screenshot " + shot + " " + ZR_DEMO_BUNDLE,
                               home.str());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Lua Error"), std::string::npos) << run.output;
  return shot;
}

// Each recorded run is played twice: the first ends on its golden frame, the second writes the same PNG bytes, and
// the two recordings end on different frames.
TEST(DemoRun, EachRecordedRunEndsOnItsGoldenFrameAndTheSameEventsGiveTheSameBytes) {
  TempDir out;
  std::vector<std::string> firstShots;
  for (const DemoRun& demo : demoRuns()) {
    const std::string firstPath = playDemo(demo, out, std::string(demo.name) + "-1.png");
    const zrtest::RgbaFrame frame = zrtest::readPNG(firstPath);
    ASSERT_EQ(frame.width, 320) << demo.name;
    ASSERT_EQ(frame.height, 480) << demo.name;
    const std::string golden = std::string(ZR_PLAYER_GOLDEN_DIR) + "/demo_" + demo.name + ".png";
    EXPECT_EQ(zrtest::compareWithGoldenPNG(frame, golden, kTolerance), "") << demo.name;

    const std::string first = zrtest::readFile(firstPath);
    const std::string second = zrtest::readFile(playDemo(demo, out, std::string(demo.name) + "-2.png"));
    ASSERT_FALSE(first.empty()) << demo.name;
    EXPECT_TRUE(first == second) << demo.name << ": two runs of the same events wrote different PNGs";
    firstShots.push_back(first);
  }
  EXPECT_NE(firstShots[0], firstShots[1]);
}

// The demo asks the player's name at each launch until one is entered, then greets the player by the saved name
// and asks no more.
TEST(DemoRun, TheNameIsAskedUntilOneIsEnteredAndThenKept) {
  TempDir home, input;
  const struct {
    const char* events;
    const char* says;
    bool asked;
  } launches[] = {
      {"301 key escape\n", "demo: event keyboardInputCancelled", true},
      {"301 text Ann Lee\n301 key return\n", "demo: hello, Ann Lee\n", true},
      {"# nothing\n", "demo: welcome back, Ann Lee\n", false},
  };
  for (const auto& launch : launches) {
    const std::string events = input.write("name.events", launch.events);
    PlayerResult run = runPlayer("--headless --device 320x480@1 --frames 310 --events " + events + " " + ZR_DEMO_BUNDLE, home.str());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(launch.says), std::string::npos) << launch.says << "\n" << run.output;
    EXPECT_EQ(run.output.find("demo: paused for the game") != std::string::npos, launch.asked) << run.output;
  }
}

// The player works inside the bundle folder; a screenshot named relative to where it started still lands there.
TEST(DemoRun, ARelativeScreenshotNameIsTakenFromWhereThePlayerStarted) {
  TempDir out, home;
  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(out.path());
  PlayerResult run = runPlayer(std::string("--frames 2 --screenshot shot.png ") + ZR_DEMO_BUNDLE, home.str());
  std::filesystem::current_path(started);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("frame 2 was written to " + (out.path() / "shot.png").string()), std::string::npos)
      << run.output;
  EXPECT_EQ(zrtest::readPNG((out.path() / "shot.png").string()).width, 640);  // the default device's pixels
}

}  // namespace
