// The demo's tour (tests/fixtures/player/tour.events) played by several headless players at once, each in a world
// of its own: the runs load the machine together, and a headless run must not depend on the load, so every run
// ends on the same picture, byte for byte, having said the same things in the same order.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "PlayerRun.h"
#include "PlayerWorld.h"
#include "TestSupport.h"

namespace {

constexpr int kRuns = 3;

// The run's output with its world's folder named alike in every run, and the outbox's file names without the
// second the run started in (the virtual wall clock starts at the real date).
std::string alike(std::string output, const std::string& root) {
  for (size_t at = output.find(root); at != std::string::npos; at = output.find(root, at))
    output.replace(at, root.size(), "<world>");
  return std::regex_replace(output, std::regex("/post-[0-9]+-"), "/post-<time>-");
}

TEST(ConcurrentTour, RunsAtOnceEndOnTheSameFrameAndSayTheSame) {
  std::vector<PlayerWorld> worlds(kRuns);
  std::vector<PlayerResult> results(kRuns);
  std::vector<std::thread> players;
  for (int i = 0; i < kRuns; ++i)
    players.emplace_back([&, i] {
      const std::string shot = (worlds[i].root() / "tmp/end.png").string();
      results[i] = runPlayer("--headless --device 320x480@1 --frames 1000 --events " ZR_PLAYER_FIXTURES
                             "/tour.events --screenshot " + shot + " " ZR_DEMO_BUNDLE,
                             worlds[i].xdg(), worlds[i].environmentLine());
    });
  for (auto& player : players) player.join();

  std::vector<std::string> frames, outputs;
  for (int i = 0; i < kRuns; ++i) {
    ASSERT_EQ(results[i].status, 0) << results[i].output;
    frames.push_back(zrtest::readFile(worlds[i].root() / "tmp/end.png"));
    ASSERT_FALSE(frames.back().empty()) << results[i].output;
    outputs.push_back(alike(results[i].output, worlds[i].root().string()));
  }
  for (int i = 1; i < kRuns; ++i) {
    EXPECT_EQ(frames[i], frames[0]) << "the last frames of runs 1 and " << i + 1 << " differ";
    EXPECT_EQ(outputs[i], outputs[0]) << "runs 1 and " << i + 1 << " said different things";
  }
}

}  // namespace
