// Whole headless runs of the demo's plug-ins as a user starts them: the post its Post button composes is kept in
// the outbox when Send is pressed and not when Cancel is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "PlayerRun.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using zrtest::TempDir;

TEST(PluginRun, ThePostOfTheDemosButtonIsKeptOnSendAndNotOnCancel) {
  struct Case {
    const char* button;
    bool kept;
  } cases[] = {{"Send", true}, {"Cancel", false}};
  for (const auto& c : cases) {
    TempDir home;
    TempDir input;
    // The name the demo asks first, a tap on the Post button (the game's own sprite), then the sheet's control
    // once it is up.
    const std::string events =
        input.write("post.events", "301 text Ann\n301 key return\n320 touchdown 1 282 28\n322 touchup 1 282 28\n360 press " + std::string(c.button) + "\n");
    PlayerResult run = runPlayer(
        "--headless --device 320x480@1 --frames 380 --events " + events + " " + ZR_DEMO_BUNDLE, home.str());
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(home.str()) / "zestrel/org.zestrel.demo/Outbox", ec))
      files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (!c.kept) {
      EXPECT_TRUE(files.empty()) << c.button;
      continue;
    }
    ASSERT_EQ(files.size(), 2u) << run.output;
    const std::string stem = files[0].stem().string();
    EXPECT_EQ(files[0].extension(), ".json");
    EXPECT_EQ(zrtest::readFile(files[0]),
              "{\n  \"text\": \"My score in the Zestrel demo: 1\",\n  \"picture\": \"" + stem + ".png\"\n}\n");
    EXPECT_EQ(files[1].filename().string(), stem + ".png");
    EXPECT_EQ(zrtest::readFile(files[1]), zrtest::readFile(std::string(ZR_DEMO_BUNDLE) + "/images/screenshot.png"));
  }
}

}  // namespace
