// The local game-services store through its real SQLite file: best scores per player and day read by scope, ranks,
// achievement progress, invalid reports; the local service signing in over it, answering on the main queue, and
// what one run stored read by the next; and the readers of the files the plug-in takes from outside.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <thread>

#include "TestSupport.h"
#include "ZRGameCenterFiles.h"
#include "ZRGameServicesStore.h"
#include "ZRLocalGameService.h"
#include "ZRClock.h"
#include "ZRMainLoop.h"
#include "ZRMainQueue.h"
#include "ZROutstandingWork.h"
#include "ZRSerialWorker.h"

namespace zrplugins {
namespace {

// Seconds in a day, used both to step reports back by whole days and to snap a time to a local day
// boundary in localNoon.
constexpr double kDay = 86400.0;
// Local noon of a day in 2027: a day either side is another local day in any time zone.
double localNoon() {
  const time_t t = 1800000000;
  tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is the local zone's offset east of UTC in seconds; adding it to t gives local
  // wall-clock seconds, so the floor below lands on local midnight rather than UTC midnight.
  const double offset = static_cast<double>(local.tm_gmtoff);
  // With an offset of 3600, t + 3600 is floored to a multiple of 86400 (local midnight counted as
  // if it were UTC), 43200 is added for noon, and 3600 is taken off again to get back a UTC time.
  // Because the result is noon, adding or subtracting kDay always crosses into another local day,
  // and a 60-second step stays in the same one.
  return std::floor((static_cast<double>(t) + offset) / kDay) * kDay + kDay / 2 - offset;
}

// Reads the "board" leaderboard for one scope as seen at `now` and flattens each entry to "rank
// name value". The store's calls return an error that tests false on success, so EXPECT_FALSE
// checks that the read worked.
std::vector<std::string> board(ZRGameServicesStore& store, int64_t scope, double now) {
  std::vector<ZRLeaderboardEntry> entries;
  EXPECT_FALSE(store.leaderboard("board", scope, now, &entries));
  std::vector<std::string> lines;
  for (const auto& e : entries) lines.push_back(std::to_string(e.rank) + " " + e.playerName + " " + std::to_string(e.value));
  return lines;
}

TEST(GameServicesStore, BestScoresByScope) {
  zrtest::TempDir dir;
  std::string error;
  // The test never makes the "s" folder, so opening has to create it. A null store comes back with
  // the reason written into `error`.
  auto store = ZRGameServicesStore::open(dir.str() + "/s/store.sqlite", &error);
  ASSERT_TRUE(store) << error;
  // Only a and b get names. c has no player row, so the boards show its id "c" where a name would
  // go.
  ASSERT_FALSE(store->addPlayer("a", "Ann"));
  ASSERT_FALSE(store->addPlayer("b", "Bob"));
  const double today = localNoon();
  // Ann: 900 ten days ago, 300 three days ago, 50 and 120 today. Bob: 300 today. Cid (no name): 10 today.
  ASSERT_FALSE(store->reportScore("a", {"board", 900}, today - 10 * kDay));
  ASSERT_FALSE(store->reportScore("a", {"board", 300}, today - 3 * kDay));
  ASSERT_FALSE(store->reportScore("a", {"board", 50}, today));
  // 60 seconds after noon is still the same local day, so Ann's best for today is max(50, 120) =
  // 120 and not the later or the first report.
  ASSERT_FALSE(store->reportScore("a", {"board", 120}, today + 60));
  ASSERT_FALSE(store->reportScore("b", {"board", 300}, today));
  ASSERT_FALSE(store->reportScore("c", {"board", 10}, today));
  // A score on another board: Ann's 5000 must not leak into any "board" ranking below.
  ASSERT_FALSE(store->reportScore("a", {"other", 5000}, today));

  // Today counts only reports made on today's local day, each player's best: Bob 300, Ann 120, c
  // 10.
  EXPECT_EQ(board(*store, kLeaderboardToday, today), (std::vector<std::string>{"1 Bob 300", "2 Ann 120", "3 c 10"}));
  // The week takes in three days ago (Ann's 300) but not ten days ago. Ann and Bob tie at 300 and
  // both rank 1, and the next player ranks 3, not 2.
  EXPECT_EQ(board(*store, kLeaderboardWeek, today), (std::vector<std::string>{"1 Ann 300", "1 Bob 300", "3 c 10"}));
  // All time keeps Ann's 900 from ten days ago as her best.
  EXPECT_EQ(board(*store, kLeaderboardAllTime, today), (std::vector<std::string>{"1 Ann 900", "2 Bob 300", "3 c 10"}));
  // Seen from tomorrow, nobody has reported on that day, so the today board is empty rather than
  // an error.
  EXPECT_EQ(board(*store, kLeaderboardToday, today + kDay), (std::vector<std::string>{}));

  // An empty category is refused with an error object, and its code tells an invalid parameter
  // apart from other failures.
  auto invalid = store->reportScore("a", {"", 1}, today);
  ASSERT_TRUE(invalid);
  EXPECT_EQ(invalid->code, kGameServiceErrorInvalidParameter);
}

TEST(GameServicesStore, AchievementProgress) {
  zrtest::TempDir dir;
  auto store = ZRGameServicesStore::open(dir.str() + "/store.sqlite", nullptr);
  ASSERT_TRUE(store);
  ASSERT_FALSE(store->reportAchievement("a", {"first", 50}, 1000));
  ASSERT_FALSE(store->reportAchievement("a", {"first", 40}, 2000));  // no fall
  ASSERT_FALSE(store->reportAchievement("a", {"second", 100}, 3000));
  ASSERT_FALSE(store->reportAchievement("b", {"first", 10}, 3000));
  // A percent below 0, above 100 or NaN is refused with an invalid-parameter error each time, and
  // a's stored 50 for "first" is left as it was.
  for (double percent : {-1.0, 100.5, std::nan("")}) {
    auto error = store->reportAchievement("a", {"first", percent}, 1);
    ASSERT_TRUE(error) << percent;
    EXPECT_EQ(error->code, kGameServiceErrorInvalidParameter);
  }
  std::vector<ZRGameAchievement> mine;
  ASSERT_FALSE(store->achievements("a", &mine));
  EXPECT_EQ(mine, (std::vector<ZRGameAchievement>{{"first", 50}, {"second", 100}}));
  ASSERT_FALSE(store->resetAchievements("a"));
  mine.clear();
  ASSERT_FALSE(store->achievements("a", &mine));
  EXPECT_TRUE(mine.empty());
  std::vector<ZRGameAchievement> theirs;
  ASSERT_FALSE(store->achievements("b", &theirs));
  EXPECT_EQ(theirs.size(), 1u);
}

// Runs the main queue until `done` or a few seconds pass.
bool waitFor(const std::function<bool()>& done) { return zrplatform::mainQueue().drainUntil(done, 5.0); }

// Two services over one SQLite path stand for two runs of the game: what the first stores, the
// second must read back.
TEST(LocalGameService, SignsInAndKeepsScoresAcrossRuns) {
  zrtest::TempDir dir;
  dir.write("achievements.plist",
            "<plist><array><dict><key>identifier</key><string>first</string><key>title</key><string>First</string>"
            "<key>achievedDescription</key><string>Done it.</string></dict></array></plist>");
  const std::string storePath = dir.str() + "/data/game-services.sqlite";
  const ZRLocalPlayer player{"local:ann", "Ann Example"};
  {
    // The first service lives only inside the braces, so it is gone before the second opens the
    // same file.
    ZRLocalGameService service(storePath, dir.str() + "/achievements.plist", player);
    std::optional<ZRGameServiceResult> signedIn;
    service.authenticate([&](const ZRGameServiceResult& result) { signedIn = result; });
    // The answer only comes through the main queue, so right after the call nothing has been heard
    // yet.
    EXPECT_FALSE(signedIn);  // never answered inside the call
    ASSERT_TRUE(waitFor([&] { return signedIn.has_value(); }));
    // A result that tests false means sign-in succeeded without an error.
    EXPECT_FALSE(*signedIn);
    EXPECT_TRUE(service.authenticated());
    EXPECT_EQ(service.playerID(), "local:ann");
    int answered = 0;
    // `answered` counts only the answers that came without an error, and waitFor drains the main
    // queue until all three have arrived.
    service.reportScore({"board", 4200}, [&](const ZRGameServiceResult& error) { answered += !error; });
    service.reportAchievement({"first", 100}, [&](const ZRGameServiceResult& error) { answered += !error; });
    std::vector<ZRAchievementDescription> descriptions;
    service.loadAchievementDescriptions([&](const auto& list, const ZRGameServiceResult&) {
      descriptions = list;
      ++answered;
    });
    ASSERT_TRUE(waitFor([&] { return answered == 3; }));
    ASSERT_EQ(descriptions.size(), 1u);
    EXPECT_EQ(descriptions[0].achievedDescription, "Done it.");
  }
  // The second run points at a description file that does not exist; it still answers, with an
  // empty list and no error.
  ZRLocalGameService next(storePath, dir.str() + "/none.plist", player);
  bool signedIn = false;
  next.authenticate([&](const ZRGameServiceResult&) { signedIn = true; });
  ASSERT_TRUE(waitFor([&] { return signedIn; }));
  std::vector<ZRLeaderboardEntry> entries;
  std::vector<ZRGameAchievement> achievements;
  std::vector<ZRAchievementDescription> descriptions{{"x", "x", "x"}};
  int answered = 0;
  next.loadLeaderboard("board", kLeaderboardAllTime, [&](const auto& list, const ZRGameServiceResult&) {
    entries = list;
    ++answered;
  });
  next.loadAchievements([&](const auto& list, const ZRGameServiceResult&) {
    achievements = list;
    ++answered;
  });
  next.loadAchievementDescriptions([&](const auto& list, const ZRGameServiceResult& error) {
    descriptions = list;  // a game without the file describes nothing
    answered += !error;
  });
  ASSERT_TRUE(waitFor([&] { return answered == 3; }));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].playerName, "Ann Example");
  // The score the first run reported comes back under the player's name given at construction.
  EXPECT_EQ(entries[0].value, 4200);
  EXPECT_EQ(achievements, (std::vector<ZRGameAchievement>{{"first", 100}}));
  EXPECT_TRUE(descriptions.empty());
}

// A tick observer that always asks for ticks, so the main loop keeps ticking on the virtual
// display without any other work.
struct Ticking : zrplatform::TickObserver {
  bool needsTicks() const override { return true; }
};

// Headless, a disk job's answer reaches the main thread at the tick after the job was handed over however long it
// takes, and a job that never ends is answered by its failure once the bound has passed: the run goes on.
TEST(SerialWorker, AHeadlessRunTakesEachAnswerAtTheNextTickHoweverLongTheJobTakes) {
  zrplatform::clock::useVirtual();
  Ticking ticking;
  std::vector<std::string> heard;
  std::atomic<bool> unblocked{false};
  {
    zrplatform::MainLoop loop;
    loop.useVirtualDisplay(60, false);
    loop.setTickObserver(&ticking);
    ZRSerialWorker worker;
    auto hear = [&](const std::string& what) {
      return [&, what] { heard.push_back(what + " at tick " + std::to_string(loop.ticks())); };
    };
    // The first runOnce is tick 1. The job is posted after it, so its answer belongs to tick 2.
    loop.runOnce(0);
    worker.post([&] {
      // Although the job sleeps 200 ms, much longer than a 1/60 s frame, the next runOnce still
      // waits for it and delivers its answer at tick 2.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      zrplatform::mainQueue().post(hear("slow"));
    });
    loop.runOnce(0);
    EXPECT_EQ(heard, std::vector<std::string>{"slow at tick 2"});

    zrplatform::outstandingWork().setBounds(0.05, 0.05);
    // The second argument is the failure answer, heard instead of the job's own answer once the
    // job has been given up.
    worker.post(
        [&] {
          while (!unblocked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          zrplatform::mainQueue().post(hear("late"));
        },
        hear("failure"));
    // At tick 3 the job is still blocked past the bound, so its failure answer is taken.
    loop.runOnce(0);
    unblocked = true;
    worker.waitUntilIdle();
    loop.runOnce(0);
    EXPECT_EQ(heard, (std::vector<std::string>{"slow at tick 2", "failure at tick 3"}));
    loop.setTickObserver(nullptr);
  }
  zrplatform::outstandingWork().setBounds(30, 10);
  zrplatform::clock::useReal();
}

TEST(LocalGameService, SignInFailsWhenTheStoreCannotOpen) {
  zrtest::TempDir dir;
  // A plain file sits where the store's folder must be created, so the store cannot open.
  dir.write("blocked", "a file where the store's folder should be");
  ZRLocalGameService service(dir.str() + "/blocked/game-services.sqlite", "", {"local:ann", "Ann"});
  std::optional<ZRGameServiceResult> outcome;
  service.authenticate([&](const ZRGameServiceResult& result) { outcome = result; });
  ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
  ASSERT_TRUE(*outcome);
  // When the store cannot open, sign-in answers with "not supported", and the service stays signed
  // out.
  EXPECT_EQ((*outcome)->code, kGameServiceErrorNotSupported);
  EXPECT_FALSE(service.authenticated());
}

TEST(LocalGameService, TheLoggedInUserIsStable) {
  // Two lookups of the logged-in user give the same "local:" id and a name that is not empty.
  ZRLocalPlayer first = ZRLocalPlayer::loggedInUser(), second = ZRLocalPlayer::loggedInUser();
  EXPECT_EQ(first.id, second.id);
  EXPECT_EQ(first.id.rfind("local:", 0), 0u);
  EXPECT_FALSE(first.name.empty());
}

TEST(GameCenterFiles, PendingFileReaderChecksEveryType) {
  // Pending-report keys are the player's id, a colon and the kind ("p:Scores" for player p). Every
  // case below but the first breaks one rule of that layout.
  const std::string head = "<plist><dict><key>p:Scores</key>";
  const std::string goodScores = "<array><dict><key>category</key><string>b</string><key>value</key>"
                                 "<integer>7</integer></dict></array>";
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"well formed", head + goodScores + "</dict></plist>", true},
      {"not a property list", "garbage", false},
      {"an array at the top", "<plist><array/></plist>", false},
      {"a list that is not an array", head + "<string>x</string></dict></plist>", false},
      {"a value that is text", head + "<array><dict><key>category</key><string>b</string><key>value</key>"
                                      "<string>7</string></dict></array></dict></plist>", false},
      {"an extra field", head + "<array><dict><key>category</key><string>b</string><key>value</key><integer>7"
                                "</integer><key>class</key><string>NSObject</string></dict></array></dict></plist>",
       false},
      {"a percent that is an integer", "<plist><dict><key>p:Cheese</key><array><dict><key>identifier</key>"
                                       "<string>a</string><key>percent</key><integer>5</integer></dict></array>"
                                       "</dict></plist>", false},
      {"another player's bad entry", head + goodScores + "<key>q:Scores</key><true/></dict></plist>", false},
      {"an unknown key", head + goodScores + "<key>settings</key><array/></dict></plist>", false},
  };
  // has_value tells a refused file from an accepted one. A bad entry anywhere, even under player
  // q's key, refuses the whole file for p.
  for (const Case& c : cases) EXPECT_EQ(parsePendingReports(c.bytes, "p").has_value(), c.valid) << c.name;
  EXPECT_EQ(parsePendingReports(cases[0].bytes, "p")->scores, (std::vector<ZRGameScore>{{"b", 7}}));
  // Read for player q, the good file holds nothing, so the scores come back empty rather than
  // refused.
  EXPECT_TRUE(parsePendingReports(cases[0].bytes, "q")->scores.empty());
}

TEST(GameCenterFiles, PendingFileKeepsEveryPlayerAndExtremeValues) {
  zrtest::TempDir dir;
  const std::string path = dir.str() + "/pending.plist";
  // INT64_MIN, INT64_MAX and a fractional percent check that values survive the write and read
  // without loss.
  const ZRPendingReports a{{{"board", INT64_MIN}, {"board", INT64_MAX}}, {{"first", 12.5}}};
  const ZRPendingReports b{{{"other", -1}}, {}};
  ASSERT_TRUE(writePendingReports(path, "a", a));
  ASSERT_TRUE(writePendingReports(path, "b", b));
  EXPECT_EQ(readPendingReports(path, "a"), a);
  EXPECT_EQ(readPendingReports(path, "b"), b);
  // An unknown player and a missing file both read as empty reports, not as errors.
  EXPECT_EQ(readPendingReports(path, "c"), ZRPendingReports{});
  EXPECT_EQ(readPendingReports(dir.str() + "/missing.plist", "a"), ZRPendingReports{});
}

TEST(GameCenterFiles, DescriptionsReader) {
  const std::string entry = "<dict><key>identifier</key><string>%s</string><key>title</key><string>T</string>"
                            "<key>achievedDescription</key><string>D</string></dict>";
  // Fills the template's "%s" with the given identifier.
  auto item = [&](const std::string& id) { return std::string(entry).replace(entry.find("%s"), 2, id); };
  // Four entries (a, empty, a again, b) leave two in file order, so index 1 is b.
  auto parsed = parseAchievementDescriptions("<plist><array>" + item("a") + item("") + item("a") + item("b") +
                                             "</array></plist>");
  ASSERT_TRUE(parsed);  // an empty or repeated identifier is left out
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[1].identifier, "b");
  // A dictionary at the top level and an identifier that is an integer are both refused outright.
  EXPECT_FALSE(parseAchievementDescriptions("<plist><dict/></plist>"));
  EXPECT_FALSE(parseAchievementDescriptions("<plist><array><dict><key>identifier</key><integer>1</integer>"
                                            "</dict></array></plist>"));
}

}  // namespace
}  // namespace zrplugins
