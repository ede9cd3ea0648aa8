// The metrics session over a real store, on a clock the test moves: the key check, the resume window, the
// 1000-row limit, opting out and in, the flow lists, screens, custom dimensions, the install id and the header's
// device facts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "TelemetryFixtures.h"
#include "ZRTelemetryCrypto.h"

namespace {

using zrtelemetry::ZRCrypto;
using zrtest::SessionHarness;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TallyraSession, OnlyKeysOfLettersDigitsAndDashesOpenASession) {
  struct Case {
    std::string key;
    bool accepted;
    const char* message;
  };
  // Letters may be any Unicode letter, including a combining mark, and a key made only of dashes
  // is accepted. An underscore, a space, an empty key or an invalid byte is refused, with the
  // logged reason.
  const Case cases[] = {
      {"null-null", true, "Object Initialized.  Application's key is: null-null"},
      {"abc-123", true, nullptr},
      {"Zoë-7", true, nullptr},
      {"a\xcc\x81"
       "b",
       true, nullptr},  // a combining mark
      {"---", true, nullptr},
      {"abc_def", false, "App key may only contain dashes and alphanumeric characters."},
      {"", false, "App key is null or empty."},
      {"ab cd", false, "App key may only contain dashes and alphanumeric characters."},
      {"ab\xff", false, "App key may only contain dashes and alphanumeric characters."},
  };
  for (const auto& c : cases) {
    SessionHarness h;
    h.session->startSession(c.key);
    h.session->tagEvent("Win");
    EXPECT_EQ(h.session->isSessionOpen(), c.accepted) << c.key;
    // An accepted key stores the session start and the event, two records. A refused one stores
    // nothing, because tagEvent needs an open session.
    EXPECT_EQ(h.store->eventCount(), c.accepted ? 2 : 0) << c.key;
    if (c.message) {
      EXPECT_TRUE(h.logged(c.message)) << c.key;
    }
  }
  SessionHarness twice;
  twice.session->startSession("first-1");
  // The second start is refused, so the session keeps the first key, which shows in the event's
  // au.
  twice.session->startSession("second-2");
  EXPECT_TRUE(twice.logged("Object has already been initialized."));
  twice.session->tagEvent("Win");
  EXPECT_TRUE(contains(twice.storedRecords().back(), R"("au":"first-1")"));
}

TEST(TallyraSession, ResumingWithinFifteenSecondsContinuesTheSession) {
  struct Case {
    double away;
    bool sameSession;
  };
  // 15 seconds away still resumes, so the window includes its edge. 20 seconds starts a new
  // session.
  for (const Case c : {Case{10, true}, Case{15.0, true}, Case{20, false}}) {
    SessionHarness h;
    h.session->startSession("1-2");
    h.session->tagEvent("A");
    const std::string first = h.session->sessionUUID();
    h.now += 5;
    h.session->close();
    EXPECT_EQ(h.store->eventCount(), 4) << c.away;  // start, event, close, flow
    h.now += c.away;
    h.session->resume();
    EXPECT_TRUE(h.session->isSessionOpen());
    EXPECT_EQ(h.session->sessionUUID() == first, c.sameSession) << c.away;
    const auto records = h.storedRecords();
    if (c.sameSession) {
      EXPECT_TRUE(h.logged("Resume called - Resuming previous session.")) << c.away;
      EXPECT_EQ(records.size(), 2u) << c.away;  // the close and flow records are gone
    } else {
      // A new session adds its start record, numbered nth 2, to the four already stored.
      ASSERT_EQ(records.size(), 5u) << c.away;
      EXPECT_TRUE(contains(records.back(), R"("nth":2)")) << records.back();
    }
    h.now += 3;
    h.session->close();
    std::string lastClose;
    for (const auto& record : h.storedRecords())
      if (contains(record, R"("dt":"c")")) lastClose = record;
    // Only the close of a resumed session still names the first session in su.
    EXPECT_TRUE(contains(lastClose, "\"su\":\"" + first + "\"") == c.sameSession) << lastClose;
  }
  SessionHarness open;
  open.session->startSession("1-2");
  // Resuming a session that is already open stores nothing.
  open.session->resume();
  EXPECT_EQ(open.store->eventCount(), 1);
}

TEST(TallyraSession, AFullStoreOpensNoSessionButAnOpenOneKeepsStoring) {
  SessionHarness h;
  // 999 rows plus the session start reach 1000. The open session still stores the event past that
  // point, making 1001.
  for (int i = 0; i < 999; ++i) h.store->addEventWithBlobString("{}");
  h.session->startSession("1-2");
  ASSERT_TRUE(h.session->isSessionOpen());
  h.session->tagEvent("past the limit");
  EXPECT_EQ(h.store->eventCount(), 1001);
  h.session->close();
  h.now += 60;
  // After the close and a gap beyond the resume window, a new session finds the store full and is
  // not opened.
  h.session->resume();
  EXPECT_FALSE(h.session->isSessionOpen());
  EXPECT_TRUE(h.logged("Maximum number of events stored in database. Session not opened."));
}

TEST(TallyraSession, OptingOutClosesWithoutACloseRecordUntilOptedInAndResumed) {
  SessionHarness h;
  h.session->startSession("1-2");
  // Opting out closes the session and stores the opt record, but no close or flow record.
  h.session->setOptIn(false);
  EXPECT_FALSE(h.session->isSessionOpen());
  EXPECT_FALSE(h.session->isOptedIn());
  EXPECT_TRUE(h.logged("Application opted out"));
  auto records = h.storedRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], R"({"dt":"o","au":"1-2","optin":false,"ct":1000})");
  h.session->tagEvent("Win");
  EXPECT_TRUE(h.logged("Cannot tag an event because the session is not open."));
  h.session->resume();
  EXPECT_TRUE(h.logged("Can't resume session because user is opted out."));
  h.session->setOptIn(false);
  // Repeating the same opt status stores nothing.
  EXPECT_TRUE(h.logged("Opt status unchanged."));
  EXPECT_EQ(h.store->eventCount(), 2);

  h.session->setOptIn(true);
  // Opting in does not reopen the session; a resume is needed.
  EXPECT_FALSE(h.session->isSessionOpen());
  h.session->resume();
  EXPECT_TRUE(h.session->isSessionOpen());
  h.session->tagEvent("Back");
  EXPECT_TRUE(contains(h.storedRecords().back(), R"("n":"Back")"));
}

TEST(TallyraSession, FlowAndScreensGoIntoTheCloseAndFlowRecords) {
  SessionHarness h;
  h.session->startSession("1-2");
  h.session->tagEvent("A\"");
  h.session->tagScreen("menu");
  h.session->tagEvent("B");
  h.now += 3.5;
  h.session->close();
  const auto records = h.storedRecords();
  ASSERT_EQ(records.size(), 5u);
  // The close record lists only screens, in fl, while the flow record lists events and screens in
  // order, in nw. Ids come from the harness's UUID counter.
  EXPECT_EQ(records[3], R"({"dt":"c","su":"UUID-1","u":"UUID-4","ss":1000,"ct":1003,"ctl":3,"fl":["menu"]})");
  EXPECT_EQ(records[4], R"({"dt":"f","u":"UUID-5","ss":1000,"nw":[{"e":"A\""},{"s":"menu"},{"e":"B"}],"od":[]})");
  h.session->tagScreen("late");
  EXPECT_TRUE(h.logged("Cannot tag a screen because the session is not open."));
}

TEST(TallyraSession, StagingMovesTheFlowToTheStagedList) {
  zrtest::LoopbackCollector collector;
  collector.status = 503;  // every row stays, so the test can read them
  SessionHarness h(collector.url());
  h.session->startSession("1-2");
  // Each upload stages the flow so far, so the next flow record's od holds what was staged and nw
  // only what came after.
  ASSERT_TRUE(h.waitForUpload());
  h.session->tagEvent("A");
  ASSERT_TRUE(h.waitForUpload());
  h.session->tagEvent("B");
  ASSERT_TRUE(h.waitForUpload());
  std::vector<std::string> flows;
  for (const auto& record : h.storedRecords())
    if (contains(record, R"("dt":"f")")) flows.push_back(record.substr(record.find("\"nw\"")));
  EXPECT_EQ(flows, (std::vector<std::string>{R"("nw":[{"e":"A"}],"od":[]})", R"("nw":[{"e":"B"}],"od":[{"e":"A"}]})"}));
}

TEST(TallyraSession, ARecordOverItsBoundIsRefusedAndALongSessionsFlowStaysWithinIt) {
  SessionHarness h;
  h.session->startSession("1-2");
  const zrtelemetry::Attributes huge = {{"blob", std::string(zrtelemetry::TallyraDatabase::kMaxRecordBytes, 'b')}};
  // An attribute as long as the bound pushes the record over it, so the event is refused and only
  // the start record remains.
  h.session->tagEvent("huge", &huge);
  EXPECT_TRUE(h.logged("Failed to tag event."));
  EXPECT_EQ(h.storedRecords().size(), 1u);

  const std::string padding(90, 'p');
  // 1000 events of about 100 characters each would overflow the flow record. It keeps the newest
  // entries, ending with event-999, and drops the oldest to stay within the bound.
  for (int i = 0; i < 1000; ++i) h.session->tagEvent("event-" + std::to_string(i) + padding);
  h.session->close();
  EXPECT_TRUE(h.logged("Session succesfully closed."));
  const std::string flow = h.storedRecords().back();
  ASSERT_TRUE(contains(flow, R"("dt":"f")"));
  EXPECT_LE(flow.size(), zrtelemetry::TallyraDatabase::kMaxRecordBytes);
  EXPECT_TRUE(contains(flow, R"({"e":"event-999)" + padding + R"("}])")) << flow.substr(flow.size() - 200);
  EXPECT_FALSE(contains(flow, "event-0" + padding));
  EXPECT_FALSE(contains(flow, "huge"));
}

TEST(TallyraSession, CustomDimensionsEndTheRecordsThatCarryThem) {
  SessionHarness h;
  h.session->setCustomDimension(2, "x");
  // A dimension set before the session starts still applies. Index 4 is refused with a log
  // message.
  h.session->setCustomDimension(4, "no");
  EXPECT_TRUE(h.logged("Only valid dimensions are 0 - 3"));
  h.session->startSession("1-2");
  h.session->tagEvent("Win");
  h.session->close();
  const auto records = h.storedRecords();
  ASSERT_EQ(records.size(), 4u);
  // The start, event and close records end with the dimension; the fourth record, the flow record,
  // carries none.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(records[i].ends_with(R"(,"c2":"x"})")) << records[i];
  EXPECT_FALSE(contains(records[3], "c2"));
}

TEST(TallyraSession, TheInstallIdComesFromTheDefaultsThenTheStoreThenANewUUID) {
  SessionHarness fromDefaults;
  fromDefaults.defaults->setString("_tallyra_install_id", "KEPT");
  EXPECT_EQ(fromDefaults.session->installationId(), "KEPT");

  SessionHarness fromStore;
  sqlite3* db = nullptr;
  sqlite3_open(fromStore.store->path().c_str(), &db);
  // With nothing in the defaults, an install id written straight into the store's info row is used
  // and then copied into the defaults file.
  sqlite3_exec(db, "UPDATE tallyra_info SET install_id = 'OLD-CLIENT'", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(fromStore.session->installationId(), "OLD-CLIENT");
  EXPECT_TRUE(fromStore.logged("Install ID not found in preferences, checking DB"));
  EXPECT_EQ(zrplatform::UserDefaults(fromStore.defaults->path()).string("_tallyra_install_id"), "OLD-CLIENT");

  SessionHarness fresh;
  // With neither source, a new UUID is made, UUID-1 from the harness, and later calls return the
  // same one.
  const std::string made = fresh.session->installationId();
  EXPECT_EQ(made, "UUID-1");
  EXPECT_TRUE(fresh.logged("Install ID not find one in database, generating a new one."));
  EXPECT_EQ(fresh.session->installationId(), made);
}

TEST(TallyraSession, TheHeaderNamesTheSystemByVendorIdOrMacDigest) {
  struct Case {
    std::string osVersion;
    zrtelemetry::ProfileKind profile;
    std::string du;
    const char* ra;
  };
  const std::string macDigest = ZRCrypto::createDigestStringForString("aa:bb:cc:dd:ee:ff");
  // ra is "yes" only with the store profile. du falls back to the MAC digest in the two cases with
  // OS version 5.1 and an empty version, which use the store and ad-hoc profiles.
  const Case cases[] = {
      {"12", zrtelemetry::ProfileKind::None, "VENDOR-ID", "no"},
      {"5.1", zrtelemetry::ProfileKind::Store, macDigest, "yes"},
      {"", zrtelemetry::ProfileKind::AdHoc, macDigest, "no"},
      {"22.04", zrtelemetry::ProfileKind::Development, "VENDOR-ID", "no"},
  };
  for (const auto& c : cases) {
    SessionHarness h;
    h.facts.value.osVersion = c.osVersion;
    h.facts.value.profile = c.profile;
    h.facts.value.username = std::nullopt;
    zrtelemetry::TallyraSession session(
        {*h.store, *h.uploader, h.facts, h.defaults.get(), [] { return 1000.0; }, [] { return std::string("U"); }, {}});
    const std::string header = session.blobHeaderStringWithSequenceNumber(7);
    EXPECT_TRUE(header.starts_with(R"({"seq":7,"pa":)")) << header;
    EXPECT_TRUE(contains(header, "\"du\":\"" + c.du + "\",\"udid\":\"" + ZRCrypto::createDigestStringForString(c.du)))
        << header;
    EXPECT_TRUE(contains(header, std::string("\"ra\":\"") + c.ra + "\",\"dwid\":\"" + macDigest)) << header;
    // With the username cleared, the second devid is null.
    EXPECT_TRUE(contains(header, R"("devid":"U","devid":null,"ari":null)")) << header;
    EXPECT_EQ(zrtest::jsonError(header), "");
  }
}

}  // namespace
