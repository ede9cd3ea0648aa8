// The demo played headless through every screen the player puts over it (tests/fixtures/player/tour.events): the
// name question, the store's sheet, the compose sheet, the in-app browser's control, the banner, the week's
// leaderboard, with the focus lost and regained, a memory warning and turns of the device the upright demo does not
// follow. The frames it shows on the way
// match their golden PNGs; at the end the pause count is back at zero, the metrics store holds the session and
// the events the run tagged, and nothing was written outside the player's XDG folders and the temp folder; runs
// of the tour at once end on the same frame and say the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "GoldenPNG.h"
#include "PlayerRun.h"
#include "PlayerWorld.h"
#include "RunRecords.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kTour = std::string(ZR_PLAYER_FIXTURES) + "/tour.events";
// Each channel within 3 of the golden frames, as the player's other recorded runs.
constexpr int kTolerance = 3;

// Players run at once load the machine together; a headless run must not depend on the load.
constexpr int kToursAtOnce = 3;

// The run's output with its world's folder named alike in every run, and the outbox's file names without the
// second the run started in (the virtual wall clock starts at the real date).
std::string alike(std::string output, const std::string& root) {
  for (size_t at = output.find(root); at != std::string::npos; at = output.find(root, at))
    output.replace(at, root.size(), "<world>");
  return std::regex_replace(output, std::regex("/post-[0-9]+-"), "/post-<time>-");
}

// The tour is played by several headless players at once, each in a world of its own: every run ends on the same
// picture, byte for byte, having said the same things; the first run's frame, output and files are checked whole.
TEST(DemoTour, EveryScreenComesAndGoesAndTheRunLeavesOnlyItsOwnFilesTheSameInRunsAtOnce) {
  const auto bundleBefore = filesUnder(ZR_DEMO_BUNDLE);
  std::vector<PlayerWorld> worlds(kToursAtOnce);
  std::vector<PlayerResult> runs(kToursAtOnce);
  std::vector<std::thread> players;
  for (int i = 0; i < kToursAtOnce; ++i)
    players.emplace_back([&, i] {
      runs[i] = runPlayer("--headless --device 320x480@1 --frames 1000 --events " + kTour + " --screenshot " +
                              (worlds[i].root() / "tmp/end.png").string() + " " ZR_DEMO_BUNDLE,
                          worlds[i].xdg(), worlds[i].environmentLine());
    });
  for (auto& player : players) player.join();
  for (int i = 0; i < kToursAtOnce; ++i) ASSERT_EQ(runs[i].status, 0) << runs[i].output;
  const std::string firstFrame = zrtest::readFile(worlds[0].root() / "tmp/end.png");
  ASSERT_FALSE(firstFrame.empty());
  for (int i = 1; i < kToursAtOnce; ++i) {
    EXPECT_EQ(zrtest::readFile(worlds[i].root() / "tmp/end.png"), firstFrame)
        << "the last frames of runs 1 and " << i + 1 << " differ";
    EXPECT_EQ(alike(runs[i].output, worlds[i].root().string()), alike(runs[0].output, worlds[0].root().string()))
        << "runs 1 and " << i + 1 << " said different things";
  }

  const PlayerWorld& world = worlds[0];
  const PlayerResult& run = runs[0];
  const std::string shot = (world.root() / "tmp/end.png").string();
  EXPECT_EQ(run.output.find("Lua Error"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("no control titled"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("no text box is taking the typing"), std::string::npos) << run.output;
  // The last frame: the game with its name, after the memory warning and the turn to landscape and back.
  EXPECT_EQ(zrtest::compareWithGoldenPNG(zrtest::readPNG(shot), ZR_PLAYER_GOLDEN_DIR "/tour_end.png", kTolerance), "");

  // Each screen in turn pauses the game and gives it back, its answer reaching the scripts.
  EXPECT_TRUE(inOrder(run.output, {"demo: paused for the game", "demo: event keyboardInputEntered", "demo: hello, Ann",
                                   "demo: play", "demo: buying org.zestrel.demo.coins", "demo: paused for the game",
                                   "demo: bought; 100 coins", "demo: paused for the game", "Outbox: post kept as ",
                                   "demo: play", "demo: paused by the system", "demo: play", "demo: paused by the system",
                                   "demo: play", "demo: round 2 ends",
                                   "demo: paused for the game", "demo: play"}))
      << run.output;
  // The demo lists no orientations, so it stays upright: the device's turns to landscape never rotate it.
  for (const char* rotation : {"demo: orientation 0", "demo: orientation 1"})
    EXPECT_EQ(run.output.find(rotation), std::string::npos) << rotation << "\n" << run.output;
  // The last word on pauses: none left.
  const size_t last = run.output.rfind("Count:  ");
  ASSERT_NE(last, std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(last, 9), "Count:  0") << run.output;
  // The project's page and the tapped banner's address went to the desktop's opener, nothing else.
  EXPECT_EQ(world.openedAddresses(), "https://example.org/zestrel\nhttps://example.org/more-games\n");

  // The metrics store: the session opened and closed, and the events the plug-ins tagged on the way.
  const std::string store = world.xdg() + "/cache/zestrel/org.zestrel.demo/.tallyra/tallyra.sqlite";
  ASSERT_TRUE(fs::exists(store)) << run.output;
  auto count = [&](const std::string& like) {
    const std::vector<std::string> rows =
        queryRows(store, "SELECT count(*) FROM events WHERE blob_string LIKE '" + like + "'");
    return rows.empty() ? -1 : std::stoi(rows[0]);
  };
  const std::vector<std::string> sessions =
      queryRows(store, R"(SELECT blob_string FROM events WHERE blob_string LIKE '{"dt":"s",%')");
  ASSERT_EQ(sessions.size(), 1u);
  std::smatch id;
  ASSERT_TRUE(std::regex_search(sessions[0], id, std::regex(R"re("u":"([0-9A-F-]{36})")re"))) << sessions[0];
  const std::string session = R"("su":")" + id[1].str() + R"(")";
  EXPECT_EQ(count(R"(%"dt":"c",%)" + session + "%"), 1);  // closed at exit
  for (const char* tag : {"adShown", "adClicked", "postScore", "updateAchievement", "launchService"})
    EXPECT_GE(count(R"({"dt":"e",%)" + session + R"(,"n":")" + tag + R"(",%)"), 1) << tag;

  // Files only in the player's XDG folders and the temp folder; HOME and the bundle as they were.
  for (const auto& [file, stamp] : filesUnder(world.root())) {
    const bool own = file.rfind("xdg/", 0) == 0 || file.rfind("tmp/", 0) == 0 || file.rfind("runtime/", 0) == 0 ||
                     file == "bin/xdg-open";
    EXPECT_TRUE(own) << file;
  }
  EXPECT_EQ(filesUnder(ZR_DEMO_BUNDLE), bundleBefore);
}

// Frames of the tour, each the last of a run stopped there, against their golden PNGs. The leaderboard's rows name
// the machine's user, so only its head is compared.
TEST(DemoTour, TheScreensOnTheWayMatchTheirGoldenFrames) {
  const struct {
    int frame;
    const char* golden;
    int height;  // of the part compared, from the top
  } shots[] = {
      {318, "tour_name.png", 480},     {358, "tour_purchase_sheet.png", 480},   {398, "tour_compose_sheet.png", 480},
      {438, "tour_browser.png", 480}, {900, "tour_leaderboard_head.png", 54},
  };
  for (const auto& shot : shots) {
    PlayerWorld world;
    const std::string png = (world.root() / "tmp/shot.png").string();
    PlayerResult run = runPlayer("--headless --device 320x480@1 --frames " + std::to_string(shot.frame) +
                                     " --events " + kTour + " --screenshot " + png + " " ZR_DEMO_BUNDLE,
                                 world.xdg(), world.environmentLine());
    ASSERT_EQ(run.status, 0) << shot.golden << "\n" << run.output;
    const zrtest::RgbaFrame frame = zrtest::readPNG(png);
    ASSERT_EQ(frame.width, 320) << shot.golden;
    ASSERT_EQ(frame.height, 480) << shot.golden;
    EXPECT_EQ(zrtest::compareWithGoldenPNG(zrtest::cropFrame(frame, 0, 0, 320, shot.height),
                                           ZR_PLAYER_GOLDEN_DIR "/" + std::string(shot.golden), kTolerance),
              "")
        << shot.golden;
  }
}

}  // namespace
