// The analytics wrappers with a recording client (the facts dictionary, the tracker's dimensions, idempotent
// session screen views, events passed as given) and the HTTP client against a loopback endpoint.
#include <gtest/gtest.h>

#include <filesystem>

#include "TelemetryFixtures.h"
#include "ZRAnalytics.h"
#include "ZRAnalyticsClient.h"
#include "ZRHttpAnalyticsClient.h"
#include "ZRMainQueue.h"

namespace {

using namespace zrtelemetry;
using Dictionary = ZRAnalyticsInfo::Dictionary;

// Starts from FakeFacts (user U, app A) and overrides only the release id, the profile and the
// machine.
DeviceFacts factsWith(std::optional<std::string> releaseId, ProfileKind profile, const std::string& machine) {
  DeviceFacts facts = zrtest::FakeFacts().value;
  facts.releaseId = std::move(releaseId);
  facts.profile = profile;
  facts.machine = machine;
  return facts;
}

TEST(ZRAnalytics, TheFactsDictionaryNamesTheGameTheProfileAndTheModel) {
  struct Case {
    const char* name;
    DeviceFacts facts;
    Dictionary expected;
  };
  // Each case covers one mapping: a listed machine is renamed, an unknown one passes through
  // unchanged, "x86_64" becomes "Simulator", and an empty machine leaves Model out. Profiles None
  // and Store both give "appstore", and ZRReleaseID appears only when a release id is set.
  const Case cases[] = {
      {"known machine",
       factsWith("R9", ProfileKind::None, "iPhone3,3"),
       {{"ZRUserID", "U"},
        {"ZRAppID", "A"},
        {"ZRReleaseID", "R9"},
        {"profileType", "appstore"},
        {"Model", "Verizon_iPhone_4"}}},
      {"unknown machine",
       factsWith(std::nullopt, ProfileKind::Development, "Foo9,9"),
       {{"ZRUserID", "U"}, {"ZRAppID", "A"}, {"profileType", "development"}, {"Model", "Foo9,9"}}},
      {"ad hoc on this machine",
       factsWith(std::nullopt, ProfileKind::AdHoc, "x86_64"),
       {{"ZRUserID", "U"}, {"ZRAppID", "A"}, {"profileType", "adhoc"}, {"Model", "Simulator"}}},
      {"store profile",
       factsWith(std::nullopt, ProfileKind::Store, ""),
       {{"ZRUserID", "U"}, {"ZRAppID", "A"}, {"profileType", "appstore"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZRAnalyticsIOSInfo(c.facts).analyticsData(), c.expected) << c.name;
}

TEST(ZRAnalytics, TheTrackerCarriesTheDimensionsAndSessionsStartAndEndOnce) {
  RecordingAnalyticsClient client;
  ZRGoogleAnalytics analytics(std::make_unique<ZRAnalyticsIOSInfo>(factsWith(std::nullopt, ProfileKind::None, "x")),
                              client, "UA-TEST");
  // Building the tracker turns on uncaught-exception reporting and sets a 10 s dispatch interval
  // on the client.
  EXPECT_TRUE(client.reportsUncaughtExceptions());
  EXPECT_EQ(client.dispatchInterval(), 10.0);
  analytics.startTracking();
  analytics.startTracking();
  analytics.trackEvent("Lifecycle", "appLaunch", "A", 1);
  analytics.stopTracking();
  analytics.stopTracking();
  analytics.trackAppInfo("info");

  const auto& hits = client.hits();
  // The repeated start and stop add nothing, so four hits remain: start, event, end, and app info.
  ASSERT_EQ(hits.size(), 4u);
  const std::map<int, std::string> dimensions = {{1, "U"}, {2, "A"}, {3, "appstore"}};  // no release id: no 4
  for (const auto& hit : hits) {
    EXPECT_EQ(hit.trackingId, "UA-TEST");
    EXPECT_EQ(hit.customDimensions, dimensions);
  }
  EXPECT_EQ(hits[0].hit.type, AnalyticsHit::Type::ScreenView);
  EXPECT_EQ(hits[0].hit.sessionControl, "start");
  EXPECT_EQ(hits[0].screenName, "U-A");
  EXPECT_EQ(hits[1].hit.type, AnalyticsHit::Type::Event);
  EXPECT_EQ(std::tie(hits[1].hit.category, hits[1].hit.action, hits[1].hit.label, hits[1].hit.value),
            std::make_tuple(std::string("Lifecycle"), std::string("appLaunch"), std::string("A"), int64_t{1}));
  EXPECT_EQ(hits[2].hit.sessionControl, "end");
  // trackAppInfo uses its text as both the category and the action, with a single space as the
  // label.
  EXPECT_EQ(std::tie(hits[3].hit.category, hits[3].hit.action, hits[3].hit.label),
            std::make_tuple(std::string("info"), std::string("info"), std::string(" ")));

  DeviceFacts anonymous = factsWith(std::nullopt, ProfileKind::None, "x");
  anonymous.userId.reset();
  RecordingAnalyticsClient other;
  ZRGoogleAnalytics unnamed(std::make_unique<ZRAnalyticsIOSInfo>(anonymous), other, "UA-TEST");
  unnamed.startTracking();
  // A missing user id appears as "(null)" in the "user-app" screen name.
  EXPECT_EQ(other.hits().at(0).screenName, "(null)-A");
}

TEST(ZRAnalytics, TheHttpClientSendsQueuedHitsAsFormLinesAndKeepsThemOnFailure) {
  zrtest::LoopbackCollector endpoint;
  zrtest::TempDir dir;
  // The three strings fill the cid, sr and ul fields of each line in the body below.
  HttpAnalyticsClient client(endpoint.url(), {"CID-1", "640x960", "en-us"}, dir.str() + "/crash.txt");
  ZRGoogleAnalytics analytics(std::make_unique<ZRAnalyticsIOSInfo>(factsWith("R&1", ProfileKind::None, "x")), client,
                              "UA-1");
  analytics.startTracking();
  analytics.trackEvent("Life cycle", "appLaunch", "a=b&c", 1);

  endpoint.status = 503;
  // The first dispatch gets a 503, so the hits stay queued. The 200 dispatch sends an identical
  // body, and the third sends nothing, which leaves exactly two requests.
  client.dispatch();
  ASSERT_TRUE(zrplatform::mainQueue().drainUntil([&] { return !client.sending(); }, 20));
  endpoint.status = 200;
  client.dispatch();
  ASSERT_TRUE(zrplatform::mainQueue().drainUntil([&] { return !client.sending(); }, 20));
  client.dispatch();  // nothing is left to send
  zrplatform::mainQueue().drainUntil([&] { return !client.sending(); }, 20);

  const auto requests = endpoint.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, requests[1].body);
  // Each queued hit is one form-encoded line. "&" becomes %26, a space %20 and "=" %3D, so "R&1"
  // reads R%261.
  EXPECT_EQ(
      requests[1].body,
      "v=1&tid=UA-1&cid=CID-1&t=screenview&sc=start&cd=U-A&cd1=U&cd2=A&cd3=appstore&cd4=R%261&sr=640x960&ul=en-us\n"
      "v=1&tid=UA-1&cid=CID-1&t=event&ec=Life%20cycle&ea=appLaunch&el=a%3Db%26c&ev=1&cd=U-A&cd1=U&cd2=A"
      "&cd3=appstore&cd4=R%261&sr=640x960&ul=en-us\n");
}

TEST(ZRAnalytics, AnUncaughtExceptionLeavesAHitForTheNextLaunch) {
  // The dying child runs this test again from its start: it finds the parent's file name in the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::optional<zrtest::TempDir> dir;
  if (!getenv("ZR_TEST_CRASH_FILE")) {
    dir.emplace();
    setenv("ZR_TEST_CRASH_FILE", (dir->str() + "/crash.txt").c_str(), 1);
  }
  const std::string crashFile = getenv("ZR_TEST_CRASH_FILE");
  const HttpAnalyticsClient::Device device{"CID-1", "1x1", "en"};
  EXPECT_DEATH(
      {
        HttpAnalyticsClient client("https://unused.example/", device, crashFile);
        client.setReportsUncaughtExceptions(true);
        client.tracker("UA-1").send({});
        try {
          // The terminate call comes inside the catch, so the exception is still active. The
          // client records its message as an exception hit with exf=1 in the crash file before the
          // child dies.
          throw std::runtime_error("level 3 broke");
        } catch (...) {
          std::terminate();
        }
      },
      "");
  ASSERT_TRUE(std::filesystem::exists(crashFile));
  EXPECT_EQ(zrtest::readFile(crashFile),
            "v=1&tid=UA-1&cid=CID-1&t=exception&exd=level%203%20broke&exf=1&sr=1x1&ul=en\n");

  zrtest::LoopbackCollector endpoint;
  // A client opened on the same file takes the saved hit and removes the file at construction; the
  // next dispatch sends it.
  HttpAnalyticsClient nextLaunch(endpoint.url(), device, crashFile);
  nextLaunch.setReportsUncaughtExceptions(true);
  EXPECT_FALSE(std::filesystem::exists(crashFile));
  nextLaunch.dispatch();
  ASSERT_TRUE(zrplatform::mainQueue().drainUntil([&] { return !nextLaunch.sending(); }, 20));
  ASSERT_EQ(endpoint.requests().size(), 1u);
  EXPECT_NE(endpoint.requests()[0].body.find("t=exception&exd=level%203%20broke"), std::string::npos);
  // Clearing the variable keeps later tests from reusing this run's crash path.
  unsetenv("ZR_TEST_CRASH_FILE");
}

}  // namespace
