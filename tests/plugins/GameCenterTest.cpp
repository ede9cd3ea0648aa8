// The game-services plug-in over a scripted service: sign-in states and their events, the pending queue and the
// network, achievements and the banner, the screens and their pauses, the pending-work file across sign-outs,
// players and launches, and how scores keep their precision.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "BinaryPropertyList.h"
#include "GameCenterTestSupport.h"
#include "ZRGameCenterFiles.h"
#include "ZRGameCenterScreens.h"

namespace zrtest {
namespace {

using zrplugins::ZRGameAchievement;
using zrplugins::ZRGameScore;
using zrplugins::ZRGameServiceError;

class GameCenterTest : public ::testing::Test, public GameCenterFixture {
 protected:
  int pauseCount() { return shell().view().pauseCount(); }
  std::vector<int64_t> reportedValues() {
    std::vector<int64_t> values;
    for (const ZRGameScore& score : service().reportedScores) values.push_back(score.value);
    return values;
  }
  zrplugins::ZRPendingReports savedFor(const std::string& player) {
    plugin().waitForSavedReports();
    return zrplugins::readPendingReports(pendingFile(), player);
  }
};

TEST_F(GameCenterTest, SignInOutcomes) {
  struct Case {
    const char* name;
    std::string player;
    std::optional<ZRGameServiceError> error;
    int state;
    int supported;
    std::vector<std::string> events;
    std::string alert;
  };
  const Case cases[] = {
      {"signed in", "player-A", std::nullopt, 1, 1, {"1"}, ""},
      {"cancelled", "player-A", ZRGameServiceError{2, "cancelled"}, 0, 1, {"0"}, ""},
      {"not authenticated", "", std::nullopt, 0, 1, {"0"}, ""},
      {"another error, nobody", "", ZRGameServiceError{3, "offline"}, 0, 1, {"0"}, ""},
      {"game unrecognised", "player-A", ZRGameServiceError{15, ""}, 2, 2, {},
       "This application is not recognized by Game Center"},
      {"not supported", "player-A", ZRGameServiceError{16, ""}, 2, 0, {}, "Game Center is not available on this device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service().nextPlayer = c.player;
    service().signInError = c.error;
    auto plugin = makePlugin();
    plugin->authenticateLocalUser(nullptr);
    EXPECT_EQ(plugin->userAuthenticated(), 2);
    settle();
    EXPECT_EQ(plugin->userAuthenticated(), c.state);
    EXPECT_EQ(plugin->gameCenterSupported(), c.supported);
    EXPECT_EQ(connectedEvents(), c.events);
    EXPECT_EQ(alertTitle(), c.alert);
    if (!c.alert.empty()) {
      dismissAlert();
      plugin->authenticateLocalUser(nullptr);  // later sign-ins stop at the availability check, with its alert
      EXPECT_EQ(alertTitle(), c.alert);
      dismissAlert();
      EXPECT_EQ(pauseCount(), 0);
    }
  }
}

class GameCenterBeforeLaunchTest : public ::testing::Test, public GameCenterFixture {
 protected:
  GameCenterBeforeLaunchTest() : GameCenterFixture(false) {}
};

TEST_F(GameCenterBeforeLaunchTest, SignInWaitsForTheFirstFrameAndHappensOnce) {
  call("0");  // no frame shown yet: ignored, with no alert and no event
  settle();
  EXPECT_EQ(plugin().userAuthenticated(), 0);
  EXPECT_EQ(service().signIns, 0);
  EXPECT_EQ(alertTitle(), "");

  shell().launch();
  signIn();
  signIn();
  EXPECT_EQ(service().signIns, 1);
  EXPECT_EQ(connectedEvents(), (std::vector<std::string>{"1"}));
}

TEST_F(GameCenterTest, ThePlayersStateChangesOnTheServicesSide) {
  signIn();
  connectedEvents();
  networkStatus(0);
  call("2, 10, 'board'");
  service().changePlayer("player-B");  // another account while signed in: A signs out, B signs in
  settle();
  EXPECT_EQ(connectedEvents(), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(savedFor("player-A").scores, (std::vector<ZRGameScore>{{"board", 10}}));
  EXPECT_TRUE(plugin().pendingScores().empty());  // A's report is not sent from B's account
  service().changePlayer("");
  settle();
  EXPECT_EQ(plugin().userAuthenticated(), 0);
  EXPECT_EQ(connectedEvents(), (std::vector<std::string>{"0"}));
  service().changePlayer("");  // signed out already: nothing
  settle();
  EXPECT_TRUE(connectedEvents().empty());
}

TEST_F(GameCenterTest, ReportsWaitForTheNetworkAndGoOneAtATime) {
  signIn();
  call("2, 1, 'board'");
  call("2, 2, 'board'");
  call("2, 3, 'board'");
  settle();
  EXPECT_TRUE(service().reportedScores.empty());
  EXPECT_EQ(plugin().pendingScores().size(), 3u);

  networkStatus(2);  // each success sends the next
  EXPECT_EQ(reportedValues(), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_TRUE(plugin().pendingScores().empty());
  EXPECT_EQ(tags, (std::vector<std::string>(3, "postScore p=applegc lb=board")));

  call("2, 4, 'board'");  // reachable: sent at once, and only once
  call("2, 5, 'board'");
  settle();
  EXPECT_EQ(reportedValues(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
}

TEST_F(GameCenterTest, FailedReports) {
  signIn();
  networkStatus(1);
  service().scoreAnswers = {ZRGameServiceError{17, "bad board"}, ZRGameServiceError{5, "The server is busy."}};
  call("2, 1, 'board'");
  settle();
  EXPECT_EQ(alertTitle(), "Score report failed");
  EXPECT_TRUE(plugin().pendingScores().empty());  // code 17 drops the report
  EXPECT_EQ(pauseCount(), 1);
  dismissAlert();
  EXPECT_EQ(pauseCount(), 0);

  call("2, 2, 'board'");
  settle();
  EXPECT_EQ(alertTitle(), "Score report failed");
  dismissAlert();  // another error keeps the report, but the dismissal does not send it again
  EXPECT_EQ(alertTitle(), "");
  EXPECT_EQ(reportedValues(), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(plugin().pendingScores().size(), 1u);
  EXPECT_EQ(pauseCount(), 0);

  networkStatus(1);  // the network coming back sends it again
  EXPECT_EQ(reportedValues(), (std::vector<int64_t>{1, 2, 2}));
  EXPECT_TRUE(plugin().pendingScores().empty());
  EXPECT_TRUE(tags.size() == 1 && tags[0] == "postScore p=applegc lb=board");
}

TEST_F(GameCenterTest, ScoresKeepTheirPrecision) {
  struct Case {
    std::string script;
    std::vector<int64_t> reported;
  };
  const Case cases[] = {
      {"12.9", {12}},
      {"-3.7", {-3}},
      {"16777217", {16777217}},
      {"2^53", {9007199254740992}},
      {"0/0", {}},
      {"1/0", {}},
      {"-1/0", {}},
      {"1e300", {std::numeric_limits<int64_t>::max()}},
      {"-1e300", {std::numeric_limits<int64_t>::min()}},
  };
  signIn();
  networkStatus(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    service().reportedScores.clear();
    call("2, " + c.script + ", 'board'");
    settle();
    EXPECT_EQ(reportedValues(), c.reported);
  }
  EXPECT_TRUE(plugin().pendingScores().empty());
}

TEST_F(GameCenterTest, NothingIsReportedWhileSignedOut) {
  call("2, 5, 'board'");
  call("4, 'first', 100");
  settle();
  EXPECT_TRUE(plugin().pendingScores().empty());
  EXPECT_TRUE(plugin().pendingAchievements().empty());
}

class GameCenterAchievementsTest : public GameCenterTest {
 protected:
  void SetUp() override {
    service().descriptions = {{"first", "First Steps", "You took your first steps."},
                              {"second", "Second Wind", "You caught your breath."}};
    service().achievements = {{"secret", 10.0}};  // the player has it, the game does not describe it
    signIn();
    networkStatus(1);
  }
  std::vector<std::string> reported() {
    std::vector<std::string> lines;
    for (const ZRGameAchievement& a : service().reportedAchievements)
      lines.push_back(a.identifier + " " + std::to_string(static_cast<int>(a.percentComplete)));
    return lines;
  }
};

TEST_F(GameCenterAchievementsTest, OnlyARiseIsSent) {
  call("4, 'first', 50");
  call("4, 'first', 40");
  call("4, 'unknown', 100");  // neither the player's nor described: dropped
  call("4, 'second', 0/0");   // not a number: dropped
  settle();
  EXPECT_EQ(reported(), (std::vector<std::string>{"first 50"}));
  EXPECT_TRUE(plugin().pendingAchievements().empty());
  EXPECT_EQ(tags, (std::vector<std::string>{"updateAchievement p=applegc a=first"}));
  EXPECT_TRUE(banners.empty());
}

TEST_F(GameCenterAchievementsTest, ACompletedAchievementIsAnnouncedOnce) {
  call("4, 'first', 100");
  call("4, 'secret', 100");
  settle();
  call("4, 'first', 100");
  settle();
  EXPECT_EQ(reported(), (std::vector<std::string>{"first 100", "secret 100"}));
  EXPECT_EQ(banners, (std::vector<std::string>{"First Steps|You took your first steps.", "Cheese Updated!|"}));
}

TEST_F(GameCenterAchievementsTest, AFailedSendIsTriedAgainLater) {
  service().achievementAnswers = {ZRGameServiceError{5, "busy"}};
  call("4, 'first', 100");
  settle();
  EXPECT_EQ(alertTitle(), "Achievement report failed");
  dismissAlert();
  EXPECT_TRUE(banners.empty());
  networkStatus(1);
  EXPECT_EQ(reported(), (std::vector<std::string>{"first 100", "first 100"}));
  EXPECT_EQ(banners.size(), 1u);
  EXPECT_EQ(pauseCount(), 0);
}

TEST_F(GameCenterAchievementsTest, UpdatesWaitForBothCaches) {
  service().loadError = ZRGameServiceError{5, "offline"};
  service().changePlayer("");
  settle();
  signIn();  // both loads fail: updates stay pending
  call("4, 'first', 30");
  settle();
  EXPECT_TRUE(service().reportedAchievements.empty());
  EXPECT_EQ(plugin().pendingAchievements().size(), 1u);

  service().loadError.reset();
  service().changePlayer("");
  settle();
  signIn();  // the next sign-in loads them, and the update goes
  EXPECT_EQ(reported(), (std::vector<std::string>{"first 30"}));
}

TEST_F(GameCenterAchievementsTest, ResetEmptiesThePlayersCache) {
  call("4, 'first', 60");
  settle();
  call("6");
  settle();
  EXPECT_EQ(service().resets, 1);
  call("4, 'first', 60");  // sent again: the cache no longer holds 60
  settle();
  EXPECT_EQ(reported(), (std::vector<std::string>{"first 60", "first 60"}));
}

TEST_F(GameCenterTest, TheLeaderboardWaitsForSignInAndPausesTheGame) {
  call("3, 'board', 1");
  EXPECT_EQ(plugin().userAuthenticated(), 2);
  EXPECT_FALSE(plugin().shownScreen());
  settle();
  auto screen = std::dynamic_pointer_cast<zrplugins::ZRGKLeaderboardViewController>(plugin().shownScreen());
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->category(), "board");
  EXPECT_EQ(screen->timeScope(), 1);
  EXPECT_EQ(screen->supportedInterfaceOrientations(), 26);
  EXPECT_EQ(tags, (std::vector<std::string>{"launchService p=applegc s=ldrbrd pid=board"}));
  EXPECT_EQ(pauseCount(), 1);

  call("3, 'other', 2");  // a screen is up: ignored, not queued
  call("5");
  EXPECT_EQ(plugin().shownScreen(), screen);

  EXPECT_TRUE(shell().controller().overlay().pressControl("Done"));
  EXPECT_FALSE(plugin().fullScreenDisplay());
  EXPECT_EQ(pauseCount(), 0);
  settle();
  EXPECT_FALSE(plugin().shownScreen());
  EXPECT_EQ(tags.size(), 1u);
}

TEST_F(GameCenterTest, TheAchievementScreenAndTagsWithoutABoard) {
  signIn();
  call("5");
  EXPECT_TRUE(std::dynamic_pointer_cast<zrplugins::ZRGKAchievementViewController>(plugin().shownScreen()));
  EXPECT_TRUE(shell().controller().overlay().pressControl("Done"));
  call("3");  // no board: the attributes end before "pid"
  EXPECT_TRUE(shell().controller().overlay().pressControl("Done"));
  EXPECT_EQ(tags, (std::vector<std::string>{"launchService p=applegc s=achmnts pid= ",
                                            "launchService p=applegc s=ldrbrd"}));
  EXPECT_EQ(pauseCount(), 0);
}

TEST_F(GameCenterTest, PendingReportsOutliveSignOutsPlayersAndLaunches) {
  networkStatus(0);
  signIn();
  call("2, 1, 'board'");
  call("2, 2, 'board'");
  call("4, 'first', 50");
  // Saved as they change, not only at sign-out: a launch that ends now keeps them.
  EXPECT_EQ(savedFor("player-A"),
            (zrplugins::ZRPendingReports{{{"board", 1}, {"board", 2}}, {{"first", 50.0}}}));

  service().changePlayer("");
  settle();
  service().nextPlayer = "player-B";
  signIn();
  call("2, 7, 'board'");
  service().changePlayer("");
  settle();
  EXPECT_EQ(savedFor("player-A").scores.size(), 2u);  // B's save keeps A's entries
  EXPECT_EQ(savedFor("player-B").scores, (std::vector<ZRGameScore>{{"board", 7}}));

  // The next launch: A signs in with a report queued while the sign-in is under way; both lists are kept.
  auto next = makePlugin();
  service().nextPlayer = "player-A";
  service().changePlayer("");
  settle();
  next->authenticateLocalUser(nullptr);
  next->reportScore(nullptr, 3, std::string("board"));
  settle();
  ASSERT_EQ(next->pendingScores().size(), 3u);
  EXPECT_EQ(next->pendingScores()[2].report.value, 3);
  next->networkStatusChanged(1);
  settle();
  EXPECT_EQ(reportedValues(), (std::vector<int64_t>{1, 2, 3}));
  next->waitForSavedReports();
  EXPECT_TRUE(zrplugins::readPendingReports(pendingFile(), "player-A").scores.empty());  // not sent again next time
}

TEST_F(GameCenterTest, ACorruptPendingFileCountsAsEmptyAndIsKeptAside) {
  std::filesystem::create_directories(std::filesystem::path(pendingFile()).parent_path());
  {
    std::ofstream out(pendingFile());
    out << "<plist><dict><key>player-A:Scores</key><string>oops</string></dict></plist>";
  }
  LogCapture log;
  signIn();
  EXPECT_TRUE(plugin().pendingScores().empty());
  EXPECT_TRUE(log.contains("is not well formed")) << log.text();
  std::ifstream aside(pendingFile() + ".corrupt");
  EXPECT_TRUE(aside.good());
}

// Files the player never writes: a key holding U+0000 (which libplist aborts on) and a list past the bound. Each is
// set aside under a name of its own, every launch.
TEST_F(GameCenterTest, PendingFilesThePlayerNeverWritesAreEachSetAside) {
  zrfuzz::BinaryPropertyList zeroKey;
  const std::string withZero = zeroKey.bytes(zeroKey.dictionary(
      {{zeroKey.utf16(std::u16string(u"player-A\u0000:Scores", 16)), zeroKey.array({})}}));
  std::string tooMany = "<plist><dict><key>player-A:Cheese</key><array>";
  for (size_t i = 0; i <= zrplugins::kMaxPendingReports; ++i)
    tooMany += "<dict><key>identifier</key><string>a</string><key>percent</key><real>1</real></dict>";
  tooMany += "</array></dict></plist>";
  const std::string path = pendingFile();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  for (const auto& bytes : {withZero, tooMany}) {
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(zrplugins::readPendingReports(path, "player-A"), zrplugins::ZRPendingReports{});
  }
  EXPECT_EQ(readFile(path + ".corrupt"), withZero);
  EXPECT_EQ(readFile(path + ".corrupt.2"), tooMany);
}

// Each report rewrites the player's list: past the bound new reports are refused, the waiting ones kept.
TEST_F(GameCenterTest, ReportsPastTheBoundAreRefused) {
  networkStatus(0);
  signIn();
  for (size_t i = 0; i <= zrplugins::kMaxPendingReports; ++i)
    plugin().reportScore(nullptr, static_cast<double>(i), std::string("b"));
  LogCapture log;
  plugin().reportScore(nullptr, -1, std::string("b"));
  plugin().waitForSavedReports();
  ASSERT_EQ(plugin().pendingScores().size(), zrplugins::kMaxPendingReports);
  EXPECT_EQ(plugin().pendingScores().back().report.value, int64_t(zrplugins::kMaxPendingReports) - 1);
  EXPECT_TRUE(log.contains("this score is not reported")) << log.text();
  EXPECT_EQ(savedFor("player-A").scores.size(), zrplugins::kMaxPendingReports);
}

}  // namespace
}  // namespace zrtest
