// The demo's shop played headless by the player with the store's unattended answers: a recorded run buys coins and
// a hat and ends on its golden frame, a relaunch wears the restored hat, declined payments grant nothing, and the
// sheet, pressed through the events file, buys with Buy and nothing with Cancel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GoldenPNG.h"
#include "PlayerRun.h"
#include "TestSupport.h"

namespace {

using zrtest::TempDir;

// The shop's run: `answer` for every payment, the recorded taps or none, the last frame written to `shot`.
PlayerResult playShop(const char* answer, bool taps, const TempDir& home, const std::string& shot = "") {
  setenv("ZR_STORE_ANSWER", answer, 1);
  setenv("LANG", "en_US.UTF-8", 1);
  PlayerResult run = runPlayer(std::string("--headless --device 320x480@1 --frames 360 ") +
                                   (taps ? "--events " ZR_RUNS_DIR "/shop.events " : "") +
                                   (shot.empty() ? "" : "--screenshot " + shot + " ") + ZR_DEMO_BUNDLE,
                               home.str());
  unsetenv("ZR_STORE_ANSWER");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("Lua Error"), std::string::npos) << run.output;
  return run;
}

TEST(ShopRun, BuysCoinsAndAHatAndWearsTheHatAgainAfterARelaunch) {
  TempDir home, out;
  const std::string shot = (out.path() / "shop.png").string();
  PlayerResult first = playShop("approve", true, home, shot);
  EXPECT_NE(first.output.find("demo: bought; 100 coins, hat none"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("demo: bought; 100 coins, hat worn"), std::string::npos) << first.output;
  EXPECT_EQ(zrtest::compareWithGoldenPNG(zrtest::readPNG(shot), ZR_GOLDEN_DIR "/demo_shop.png", 3), "");
  // The coins were spent on arrival; the hat comes back with the restore the demo asks for at start.
  PlayerResult second = playShop("approve", false, home);
  EXPECT_NE(second.output.find("demo: bought; 0 coins, hat worn"), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("100 coins"), std::string::npos) << second.output;
}

TEST(ShopRun, PaymentsNotApprovedGrantNothing) {
  for (const char* answer : {"decline", "fail", "defer"}) {
    TempDir home;
    PlayerResult run = playShop(answer, true, home);
    EXPECT_EQ(run.output.find("demo: bought"), std::string::npos) << answer << "\n" << run.output;
    size_t failures = 0;
    for (size_t at = run.output.find("event InAppFailure"); at != std::string::npos;
         at = run.output.find("event InAppFailure", at + 1))
      ++failures;
    EXPECT_EQ(failures, 2u) << answer;
  }
}

TEST(ShopRun, TheSheetBuysWithBuyAndNothingWithCancel) {
  TempDir home, out;
  const std::string shot = (out.path() / "sheet.png").string();
  // The frame after the hat's sheet has slid in.
  PlayerResult run = runPlayer("--headless --device 320x480@1 --frames 360 --screenshot-frame 357 --events " ZR_RUNS_DIR
                               "/shop_sheet.events --screenshot " + shot + " " ZR_DEMO_BUNDLE,
                               home.str(), "LANG=en_US.UTF-8");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("demo: bought; 100 coins, hat none"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("demo: event InAppFailure"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("hat worn"), std::string::npos) << run.output;
  EXPECT_EQ(zrtest::compareWithGoldenPNG(zrtest::readPNG(shot), ZR_GOLDEN_DIR "/demo_shop_sheet.png", 3), "");
}

}  // namespace
