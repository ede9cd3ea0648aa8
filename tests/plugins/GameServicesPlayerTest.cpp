// The demo played twice by the player headless with one home folder: each run signs in to the local game-services
// store, posts its rounds' scores and completes the first-round achievement; the store's SQLite file keeps one best
// score per player and day and the achievement once, under the one local player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenPNG.h"
#include "PlayerRun.h"
#include "RunRecords.h"
#include "TestSupport.h"

namespace {

TEST(GameServicesPlayer, TwoRunsOfTheDemoShareTheLocalStore) {
  zrtest::TempDir home;
  const std::string data = home.str() + "/zestrel/org.zestrel.demo";
  for (int run = 1; run <= 2; ++run) {
    // The first run answers the name the demo asks on its first launch; the second has it saved.
    PlayerResult result =
        runPlayer("--headless --device 320x480@1 --frames 800 --events " ZR_PLAYER_FIXTURES "/name.events " ZR_DEMO_BUNDLE, home.str());
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("demo: game services connected"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("demo: round 1 ends with"), std::string::npos) << result.output;
  }
  const std::string store = data + "/game-services.sqlite";
  const std::vector<std::string> scores = queryRows(store, "SELECT category, player, max(value) FROM scores GROUP BY 1, 2");
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].rfind("demo.rounds|local:", 0), 0u) << scores[0];
  EXPECT_EQ(queryRows(store, "SELECT count(*) FROM scores"), std::vector<std::string>{"1"});  // one a day, the best
  const std::vector<std::string> achievements = queryRows(store, "SELECT identifier, percent FROM achievements");
  EXPECT_EQ(achievements, std::vector<std::string>{"firstRound|100.0"});
  // The player is the logged-in user, the same in both runs.
  EXPECT_EQ(queryRows(store, "SELECT count(*) FROM players"), std::vector<std::string>{"1"});
}

// Each channel within 3 of the golden frame, as the player's other recorded runs.
constexpr int kTolerance = 3;

// Plays the demo for `frames` frames with the events file in a fresh home and answers the output and the
// difference of frame `shotFrame` from the golden PNG `golden`.
std::string differenceAtFrame(int frames, int shotFrame, const std::string& events, const std::string& golden,
                              std::string* output) {
  zrtest::TempDir home;
  const std::string shot = home.str() + "/shot.png";
  PlayerResult result = runPlayer("--headless --device 320x480@1 --frames " + std::to_string(frames) +
                                      " --screenshot " + shot + " --screenshot-frame " + std::to_string(shotFrame) +
                                      " --events " + events + " " + ZR_DEMO_BUNDLE,
                                  home.str());
  EXPECT_EQ(result.status, 0) << result.output;
  *output = result.output;
  const zrtest::RgbaFrame whole = zrtest::readPNG(shot);
  if (whole.width != 320 || whole.height != 480) return "the screenshot is not 320 x 480";
  return zrtest::compareWithGoldenPNG(whole, std::string(ZR_GOLDEN_DIR) + "/" + golden, kTolerance);
}

TEST(GameServicesPlayer, TheFirstRoundsAchievementBannerOverTheGame) {
  std::string output;
  // Round 1 ends at frame 540 (240 after the start-up screen); a second later the banner is in place below the top
  // edge, over the game's whole frame.
  EXPECT_EQ(differenceAtFrame(600, 600, ZR_PLAYER_FIXTURES "/name.events", "demo_banner.png", &output), "");
  EXPECT_NE(output.find("demo: round 1 ends with"), std::string::npos) << output;
}

TEST(GameServicesPlayer, TheLeaderboardPausesTheGameUntilDone) {
  std::string output;
  EXPECT_EQ(differenceAtFrame(840, 800, std::string(ZR_FIXTURES_DIR) + "/leaderboard.events", "demo_leaderboard.png",
                              &output),
            "");
  const size_t shown = output.find("demo: paused for the game");
  ASSERT_NE(shown, std::string::npos) << output;
  // Done: the one pause of the screen ends, and the game plays on.
  EXPECT_NE(output.find("Game resumed.  Count:  0", shown), std::string::npos) << output;
}

}  // namespace
