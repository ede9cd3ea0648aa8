// Uploads to a loopback collector: the request and its gzipped body, which answers delete the sent rows and which
// keep them for the next batch, answers left unread, a send already under way, a session reopened while one is,
// bounded batches, an empty store, and the collector address rule.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "TelemetryFixtures.h"
#include "TelemetrySettings.h"

namespace {

using zrtelemetry::UploaderThread;
using zrtest::LoopbackCollector;
using zrtest::LoopbackHttpServer;
using zrtest::SessionHarness;

// Returns the lowest-sequence upload header's text, or an empty string when there is none; the
// first test uses it to predict the start of the request body.
std::string firstHeader(const std::string& storePath) {
  sqlite3* db = nullptr;
  sqlite3_open(storePath.c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT blob_string FROM upload_headers ORDER BY sequence_number", -1, &statement, nullptr);
  std::string text =
      sqlite3_step(statement) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) : "";
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return text;
}

// The search resumes one character after each match, so overlapping matches count: "aaa" holds
// "aa" twice.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(UploaderThread, SendsTheStagedBatchGzippedAndDeletesItOnceDelivered) {
  LoopbackCollector collector;
  // The 0.3 s delay keeps the send running while the test reads the staged header and the start
  // record from the store.
  collector.delaySeconds = 0.3;
  SessionHarness h(collector.url());
  h.session->startSession("1-2");
  ASSERT_TRUE(h.uploader->isUploading());
  const std::string header = firstHeader(h.store->path());
  const std::string start = h.storedRecords().at(0);
  ASSERT_TRUE(h.waitForUpload());

  const auto requests = collector.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/collect");
  EXPECT_EQ(request.headers.at("content-type"), "application/x-gzip");
  EXPECT_EQ(request.headers.at("content-encoding"), "gzip");
  EXPECT_EQ(request.headers.at("content-length"), std::to_string(request.body.size()));
  // The body is a JSON array with the header first, followed by the record.
  EXPECT_EQ(zrtest::gunzip(request.body), "[" + header + "," + start + "]");
  EXPECT_EQ(zrtest::jsonError(zrtest::gunzip(request.body)), "");

  EXPECT_EQ(h.store->eventCount(), 0);
  EXPECT_EQ(h.store->uploadBlobString(), "");
  int64_t next = 0;
  h.store->getNextUploadNumber(&next);
  // A delivered batch advances the upload number from 1 to 2.
  EXPECT_EQ(next, 2);
  // No log line may contain a record's "dt" key, so record contents never reach the diagnostics.
  for (const auto& line : h.log) EXPECT_EQ(line.find("\"dt\""), std::string::npos) << line;
}

TEST(UploaderThread, OnlyAnAnswerThatEndsTheBatchDeletesIt) {
  struct Case {
    int status;  // 0: nothing listens
    bool delivered;
  };
  // 2xx, 400 and 404 count as delivered. 5xx, 429, 408, the 302 redirect and a refused connection
  // (status 0, aimed at a closed port) keep the batch and its number.
  const Case cases[] = {{200, true},  {204, true},  {404, true},  {400, true},  {503, false},
                        {500, false}, {429, false}, {408, false}, {302, false}, {0, false}};
  for (const auto& c : cases) {
    LoopbackCollector collector;
    collector.status = c.status;
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/";
    SessionHarness h(c.status ? collector.url() : refused);
    h.session->startSession("1-2");
    ASSERT_TRUE(h.waitForUpload()) << c.status;
    EXPECT_EQ(h.store->eventCount(), c.delivered ? 0 : 1) << c.status;
    int64_t next = 0;
    h.store->getNextUploadNumber(&next);
    EXPECT_EQ(next, c.delivered ? 2 : 1) << c.status;
    // The refused case has no collector to receive a second batch, so it stops here.
    if (!c.status) continue;

    // The next batch: a kept one goes again under its own header, once, before the new record.
    collector.status = 200;
    h.session->tagEvent("Next");
    ASSERT_TRUE(h.waitForUpload()) << c.status;
    const std::string body = zrtest::gunzip(collector.requests().back().body);
    // Each body holds exactly one "seq". A kept batch goes out again under its original number 1,
    // followed by the old start record; after a delivery the header is numbered 2 and holds no
    // start record.
    EXPECT_EQ(count(body, "\"seq\":"), 1u) << body;
    EXPECT_EQ(body.rfind(c.delivered ? "[{\"seq\":2," : "[{\"seq\":1,", 0), 0u) << body;
    EXPECT_EQ(count(body, "\"dt\":\"s\""), c.delivered ? 0u : 1u) << body;
    EXPECT_NE(body.find("\"n\":\"Next\""), std::string::npos) << body;
    EXPECT_EQ(h.store->eventCount(), 0) << c.status;
  }
}

// A tag during a 0.3 s send finds the uploader busy, so its record stays unstaged. After the send,
// it is the one row left, and it is still unstaged.
TEST(UploaderThread, RecordsTaggedDuringASendWaitForTheNextBatch) {
  LoopbackCollector collector;
  collector.delaySeconds = 0.3;
  SessionHarness h(collector.url());
  h.session->startSession("1-2");
  h.session->tagEvent("during");
  EXPECT_TRUE(h.logged("An upload is already in progress. Aborting."));
  EXPECT_EQ(h.store->unstagedEventCount(), 1);
  ASSERT_TRUE(h.waitForUpload());
  EXPECT_EQ(collector.requests().size(), 1u);
  EXPECT_EQ(h.store->eventCount(), 1);
  EXPECT_EQ(h.store->unstagedEventCount(), 1);
}

TEST(UploaderThread, TheCollectorsAnswerIsNeitherKeptNorDecoded) {
  LoopbackCollector collector;
  // 4 MiB of 0x1f bytes labelled as gzip is not a valid gzip stream. The upload still succeeds on
  // status 200 and deletes its rows, so the answer body is never inflated.
  collector.answer.body = std::string(4 << 20, '\x1f');  // no gzip stream, and longer than any answer kept
  collector.answer.headers = {"Content-Encoding: gzip"};
  SessionHarness h(collector.url());
  h.session->startSession("1-2");
  ASSERT_TRUE(h.waitForUpload());
  EXPECT_EQ(collector.requests().size(), 1u);
  EXPECT_EQ(h.store->eventCount(), 0);
  EXPECT_TRUE(h.logged("Upload completed successfully. Response code 200"));
}

// Going to the background closes the session and sends the close; coming back at once reopens it, deleting the
// close and flow records that send took. The send holds them all the same, the next upload finds nothing and ends
// at once, and the resume's own event goes out with the upload it asks for.
TEST(UploaderThread, ASessionReopenedDuringASendLeavesNeitherAHeaderAloneNorTheUploaderBusy) {
  LoopbackCollector collector;
  SessionHarness h(collector.url());
  h.session->startSession("1-2");
  ASSERT_TRUE(h.waitForUpload());
  h.session->tagEvent("level");
  ASSERT_TRUE(h.waitForUpload());
  // The close comes 5 s after the start, and its upload is under way when the resume follows 1 s
  // later.
  h.now += 5;
  h.session->close();
  h.session->upload();
  h.now += 1;
  h.session->resume();
  ASSERT_TRUE(h.waitForUpload());
  // This upload finds nothing staged and ends at once, so the uploader is idle, and the next tag
  // can start its own send.
  h.session->upload();
  EXPECT_FALSE(h.uploader->isUploading());
  h.log.clear();
  h.session->tagEvent("appResume");
  EXPECT_FALSE(h.logged("An upload is already in progress. Aborting."));
  ASSERT_TRUE(h.waitForUpload());

  const auto requests = collector.requests();
  ASSERT_EQ(requests.size(), 4u);
  // The four requests carry the start, the level event, the close and the resume event, in that
  // order, each under one "dt":"h" header.
  const char* const batches[] = {"\"dt\":\"s\"", "\"n\":\"level\"", "\"dt\":\"c\"", "\"n\":\"appResume\""};
  for (size_t i = 0; i < requests.size(); ++i) {
    const std::string body = zrtest::gunzip(requests[i].body);
    EXPECT_EQ(count(body, "\"dt\":\"h\""), 1u) << body;
    EXPECT_NE(body.find(batches[i]), std::string::npos) << i << ": " << body;
  }
  EXPECT_EQ(h.store->eventCount(), 0);
}

TEST(UploaderThread, ManyRecordsGoInBatchesOfBoundedSize) {
  LoopbackCollector collector;
  SessionHarness h(collector.url());
  // 3000 records of about 1 KB each, around 3 MB in total, are written straight to the store
  // before the session starts. Up to ten more uploads follow until the store is empty.
  const std::string filler(1000, 'f');
  constexpr int kRecords = 3000;
  for (int i = 0; i < kRecords; ++i)
    ASSERT_TRUE(h.store->addEventWithBlobString("{\"i\":" + std::to_string(i) + ",\"f\":\"" + filler + "\"}"));
  h.session->startSession("1-2");
  ASSERT_TRUE(h.waitForUpload());
  for (int send = 0; send < 10 && h.store->eventCount() > 0; ++send) {
    h.session->upload();
    ASSERT_TRUE(h.waitForUpload());
  }
  EXPECT_EQ(h.store->eventCount(), 0);
  std::string all;
  for (const auto& request : collector.requests()) {
    const std::string body = zrtest::gunzip(request.body);
    // Every inflated body stays within kMaxBatchBytes and parses as JSON.
    EXPECT_LE(body.size(), zrtelemetry::TallyraDatabase::kMaxBatchBytes);
    EXPECT_EQ(zrtest::jsonError(body), "");
    all += body;
  }
  EXPECT_GT(collector.requests().size(), 2u);
  // The sampled indexes appear exactly once across all bodies, and the "f": count equals 3000, so
  // no record is lost or sent twice.
  for (int i : {0, 1, 1500, kRecords - 1}) EXPECT_EQ(count(all, "{\"i\":" + std::to_string(i) + ","), 1u) << i;
  EXPECT_EQ(count(all, "\"f\":"), static_cast<size_t>(kRecords));
}

TEST(UploaderThread, AnEmptyStoreSendsNothing) {
  LoopbackCollector collector;
  SessionHarness h(collector.url());
  // Called directly with nothing stored, the uploader starts no send and logs why.
  h.uploader->uploaderThreadwithApplicationKey("1-2");
  EXPECT_FALSE(h.uploader->isUploading());
  EXPECT_TRUE(collector.requests().empty());
  EXPECT_TRUE(h.logged("Abandoning upload. There are no new events."));
}

TEST(UploaderThread, WithoutACollectorRecordsStayAsTheyAre) {
  // With an empty collector URL, no send starts, and both the start record and the Win record stay
  // unstaged.
  SessionHarness h;
  h.session->startSession("1-2");
  h.session->tagEvent("Win");
  EXPECT_FALSE(h.uploader->isUploading());
  EXPECT_EQ(h.store->unstagedEventCount(), 2);
}

TEST(UploaderThread, GzipRoundTripsAndLeavesEmptyInputEmpty) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "{\"n\":" + std::to_string(i * 7919 % 1000) + "},";
  auto compressed = UploaderThread::gzipDeflatedDataWithData(text);
  ASSERT_TRUE(compressed);
  // The text repeats short JSON fragments, so it compresses smaller, and inflating restores it
  // exactly.
  EXPECT_LT(compressed->size(), text.size());
  EXPECT_EQ(zrtest::gunzip(*compressed), text);
  // Empty input yields an empty string, not a gzip stream with no content.
  EXPECT_EQ(UploaderThread::gzipDeflatedDataWithData(""), "");
}

TEST(TelemetrySettings, EndpointsMustBeHttpsOrLoopbackHttp) {
  struct Case {
    const char* url;
    bool acceptable;
  };
  const Case cases[] = {
      {"https://collector.example/", true},
      {"HTTPS://collector.example", true},
      {"http://127.0.0.1:8080/collect", true},
      {"http://localhost/", true},
      {"http://127.8.9.10/", true},
      {"http://[::1]:9/", true},
      {"http://collector.example/", false},
      {"http://127.0.0.1@collector.example/", false},
      {"http://128.0.0.1/", false},
      {"ftp://127.0.0.1/", false},
      {"collector.example", false},
      {"", false},
      {"file:///etc/passwd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(zrtelemetry::isAcceptableEndpoint(c.url), c.acceptable) << c.url;

  zrtest::LogCapture log;
  auto info = zrplatform::PropertyList::dictionary();
  info.setString("ZRMetricsCollectorURL", "http://collector.example/");
  // A non-https value yields an empty endpoint and logs the rule. An absent key also yields an
  // empty endpoint.
  EXPECT_EQ(zrtelemetry::endpointSetting(info, "ZRMetricsCollectorURL"), "");
  EXPECT_TRUE(log.contains("ZRMetricsCollectorURL must be an https address"));
  EXPECT_EQ(zrtelemetry::endpointSetting(info, "ZRAnalyticsEndpointURL"), "");
  info.setString("ZRMetricsCollectorURL", "https://collector.example/");
  EXPECT_EQ(zrtelemetry::endpointSetting(info, "ZRMetricsCollectorURL"), "https://collector.example/");
}

}  // namespace
