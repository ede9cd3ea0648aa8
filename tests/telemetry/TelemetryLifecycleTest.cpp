// What the application's life-cycle points report: the analytics tuples in order (read from a recording client)
// and the metrics records in the store, the first-launch flag, the player's opt-out setting, and sending it all
// before the process ends.
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "TelemetryFixtures.h"
#include "TelemetryLifecycle.h"
#include "ZRAnalytics.h"
#include "ZRAnalyticsClient.h"
#include "ZRUserDefaults.h"

namespace {

using namespace zrtelemetry;

using zrtest::LifecycleHarness;
using Lines = std::vector<std::string>;

// A fresh defaults file means a first launch: the launch reports firstLaunch under Developer and
// Lifecycle, stores one start record, and sets the flag. A harness with the flag already set
// reports only the session start and appLaunch.
TEST(TelemetryLifecycle, TheFirstLaunchReportsItselfOnce) {
  LifecycleHarness first;
  first.lifecycle().launched();
  EXPECT_EQ(first.reports(),
            (Lines{"start", "Developer/firstLaunch/34", "Lifecycle/firstLaunch/34", "Lifecycle/appLaunch/34"}));
  // "ct":1000 is the harness clock's starting value, and "UUID-1" is the first UUID drawn.
  EXPECT_EQ(first.metrics.storedRecords(), (Lines{R"({"dt":"s","u":"UUID-1","ct":1000,"nth":1})"}));
  EXPECT_TRUE(first.metrics.logged("Object Initialized.  Application's key is: 12-34"));
  EXPECT_EQ(first.metrics.defaults->boolean("firstLaunch"), true);

  LifecycleHarness later;
  later.metrics.defaults->setBoolean("firstLaunch", true);
  later.lifecycle().launched();
  EXPECT_EQ(later.reports(), (Lines{"start", "Lifecycle/appLaunch/34"}));
}

// A non-numeric user id and a missing app id each turn their half of the key into "null".
TEST(TelemetryLifecycle, AnInvalidIdMakesItsHalfOfTheKeyNull) {
  LifecycleHarness h;
  h.info.setString("ZRUserID", "bad_id");
  h.info.remove("ZRAppID");
  h.lifecycle().launched();
  EXPECT_TRUE(h.metrics.logged("Object Initialized.  Application's key is: null-null"));
}

// Each playGame report carries label 12, the user id, under Developer, and 34, the app id, under
// Lifecycle. The becameActive before gameStarted adds no playGame, but the one after the resume
// does.
TEST(TelemetryLifecycle, BackgroundForegroundActiveAndTermination) {
  LifecycleHarness h;
  h.lifecycle().launched();
  h.lifecycle().becameActive();  // before the game started: nothing
  h.lifecycle().gameStarted();
  h.lifecycle().enteredBackground();
  // Advancing ten seconds gives the close record "ct":1010, and its "ctl" is 1010 − 1000 = 10.
  h.metrics.now += 10;
  h.lifecycle().enteringForeground();
  h.lifecycle().becameActive();
  h.lifecycle().terminating();
  EXPECT_EQ(h.reports(), (Lines{"start", "Developer/firstLaunch/34", "Lifecycle/firstLaunch/34",
                                "Lifecycle/appLaunch/34", "Developer/playGame/12", "Lifecycle/playGame/34",
                                "Lifecycle/appHibernate/34", "end", "start", "Lifecycle/appResume/34",
                                "Developer/playGame/12", "Lifecycle/playGame/34", "Lifecycle/appStop/34", "end"}));

  // One session throughout: the background close was taken back by the resume ten seconds later.
  const Lines records = h.metrics.storedRecords();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_NE(records[1].find(R"("n":"appResume")"), std::string::npos);
  // The close names the session's start UUID-1 in "su" and its own UUID-4 in "u", with "ss" at the
  // start time of 1000.
  EXPECT_EQ(records[2], R"({"dt":"c","su":"UUID-1","u":"UUID-4","ss":1000,"ct":1010,"ctl":10,"fl":[]})");
  EXPECT_NE(records[3].find(R"("nw":[{"e":"appResume"}])"), std::string::npos);
}

// With opt-out set in the defaults, no session opens, and the only record is an opt-out record
// that carries the key "12-34". The second harness shows that a false setting in the defaults wins
// over an opted-out store.
TEST(TelemetryLifecycle, ThePlayersOptOutSettingKeepsEveryRecordOfTheLaunchOut) {
  LifecycleHarness h;
  h.metrics.defaults->setBoolean("ZRMetricsOptOut", true);
  h.lifecycle().launched();
  EXPECT_FALSE(h.metrics.session->isSessionOpen());
  EXPECT_EQ(h.metrics.storedRecords(), (Lines{R"({"dt":"o","au":"12-34","optin":false,"ct":1000})"}));

  LifecycleHarness back;
  back.metrics.store->setOptedOut(true);
  back.metrics.defaults->setBoolean("ZRMetricsOptOut", false);
  back.lifecycle().launched();
  EXPECT_TRUE(back.metrics.session->isSessionOpen());
}

// A defaults file that cannot be read may hold the opt-out: no session opens, and none later.
TEST(TelemetryLifecycle, NothingIsCollectedWhileTheUserDefaultsCannotBeRead) {
  LifecycleHarness h;
  const std::string path = h.metrics.defaults->path() + ".truncated";
  // The plist is cut off in the middle of a value, so the opt-out cannot be read from it.
  std::ofstream(path) << "<plist><dict><key>ZRMetricsOptOut</key><tr";
  // Swapping the defaults before the first lifecycle() call means the lifecycle receives the
  // unreadable file; `readable` keeps the old object alive.
  auto readable = std::exchange(h.metrics.defaults, std::make_unique<zrplatform::UserDefaults>(path));
  h.lifecycle().launched();
  h.lifecycle().gameStarted();
  h.lifecycle().enteredBackground();
  h.lifecycle().enteringForeground();
  EXPECT_FALSE(h.metrics.session->isSessionOpen());
  EXPECT_EQ(h.metrics.storedRecords(), Lines{});
}

// Each answer is delayed by 0.2 s. The launch's upload is waited out, so terminating starts the
// second request, and finishSending must block until that request is answered. The store then ends
// empty, and the second body holds the close record.
TEST(TelemetryLifecycle, FinishSendingWaitsForTheLastUpload) {
  zrtest::LoopbackCollector collector;
  collector.delaySeconds = 0.2;
  LifecycleHarness h(collector.url());
  h.lifecycle().launched();
  h.metrics.waitForUpload();
  h.lifecycle().terminating();
  EXPECT_TRUE(h.lifecycle().finishSending(20));
  EXPECT_EQ(h.metrics.store->eventCount(), 0);
  ASSERT_EQ(collector.requests().size(), 2u);
  EXPECT_NE(zrtest::gunzip(collector.requests()[1].body).find(R"("dt":"c")"), std::string::npos);
}

}  // namespace
