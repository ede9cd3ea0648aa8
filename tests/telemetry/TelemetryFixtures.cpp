/*
 * Builds the helpers the telemetry tests share: fixed device facts, a strict JSON check through
 * jansson, a gzip inflater through zlib, and harnesses that wire the pieces together inside a
 * temporary folder. SessionHarness creates the store, the user defaults, the uploader and the
 * session, in that order. The session gets lambdas bound to the harness, so changes a test makes
 * to `now` and `log` reach it directly. LoopbackCollector reads its public fields on every
 * request. LifecycleHarness builds its lifecycle only on the first call to lifecycle(), so a test
 * can change `info` or the defaults before that call.
 */
#include "TelemetryFixtures.h"

#include <jansson.h>
#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>

#include "ZRMainQueue.h"

namespace zrtest {

// Every string is fixed so tests can match exact output, such as the "U-A" screen name; releaseId
// and profile are left unset here, and factsWith sets them per test.
FakeFacts::FakeFacts() {
  value.appVersion = "1.0";
  value.userId = "U";
  value.appId = "A";
  value.osVersion = "12";
  value.deviceModel = "Board";
  value.machine = "x86_64";
  value.vendorIdentifier = "VENDOR-ID";
  value.macAddress = "aa:bb:cc:dd:ee:ff";
  value.freeMemory = 4096;
  value.languageName = "English";
  value.countryName = "United States";
  value.countryCode = "US";
}

std::string jsonError(const std::string& text) {
  json_error_t error;
  json_t* root = json_loadb(text.data(), text.size(), JSON_ALLOW_NUL, &error);
  if (!root) return error.text;
  json_decref(root);
  return {};
}

std::string gunzip(const std::string& bytes) {
  z_stream stream{};
  // Window bits 31 are 15 plus 16: the largest window, and the added 16 makes zlib require a gzip
  // header and trailer, so raw deflate or zlib-wrapped data fails.
  if (inflateInit2(&stream, 31) != Z_OK) return {};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buffer[4096];
  int result = Z_OK;
  // Each pass refills the 4096-byte buffer and appends what inflate wrote; for example, 10,000
  // bytes of output take passes of 4096, 4096 and 1808 bytes. The loop stops on Z_STREAM_END, on a
  // data error, or on Z_BUF_ERROR when the input ends too soon.
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  inflateEnd(&stream);
  // Only a complete stream counts, so truncated, corrupt or empty input returns an empty string
  // even if some bytes were inflated.
  return result == Z_STREAM_END ? out : std::string();
}

SessionHarness::SessionHarness(const std::string& collectorURL) {
  store = std::make_unique<zrtelemetry::TallyraDatabase>(dir.str() + "/Documents", dir.str() + "/Caches");
  defaults = std::make_unique<zrplatform::UserDefaults>(dir.str() + "/defaults.plist");
  // The uploader and the session share this sink, so both write their diagnostics into one `log`.
  auto record = [this](const std::string& line) { log.push_back(line); };
  uploader = std::make_unique<zrtelemetry::UploaderThread>(*store, collectorURL, record);
  // The clock lambda reads `now` at each call, so a test can advance time between steps. The UUID
  // lambda pre-increments its counter, so the first call gives "UUID-1".
  session = std::make_unique<zrtelemetry::TallyraSession>(
      zrtelemetry::TallyraSession::Services{*store, *uploader, facts, defaults.get(), [this] { return now; },
                                            [this] { return "UUID-" + std::to_string(++uuids); }, record});
}

// The destructor drains the main queue first, so a send still in flight can finish while the store
// and the uploader still exist.
SessionHarness::~SessionHarness() { waitForUpload(); }

bool SessionHarness::waitForUpload() {
  return zrplatform::mainQueue().drainUntil([this] { return !uploader->isUploading(); }, 20.0);
}

// Reads the database file through a separate connection, so the result shows what the store has
// written to the file rather than its in-memory state.
std::vector<std::string> SessionHarness::storedRecords() {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  sqlite3_open(store->path().c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT blob_string FROM events ORDER BY event_id", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW)
    rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

bool SessionHarness::logged(const std::string& text) const {
  return std::find(log.begin(), log.end(), text) != log.end();
}

// The handler reads the members at each request: it copies `answer`, then overwrites the status
// and the delay from the atomics, so a test can change them between requests.
LoopbackCollector::LoopbackCollector()
    : m_server([this](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply reply = answer;
        reply.status = status;
        reply.delaySeconds = delaySeconds;
        return reply;
      }) {}

// ZRUserID is stored as a string and ZRAppID as an integer, and the facts are set to match. The
// application key is then "12-34", and event labels read 34.
LifecycleHarness::LifecycleHarness(const std::string& collectorURL) : metrics(collectorURL) {
  info.setString("ZRUserID", "12");
  info.setInteger("ZRAppID", 34);
  metrics.facts.value.userId = "12";
  metrics.facts.value.appId = "34";
}

LifecycleHarness::~LifecycleHarness() = default;

zrtelemetry::TelemetryLifecycle& LifecycleHarness::lifecycle() {
  using namespace zrtelemetry;
  // The lifecycle is built once, here, so whatever `info` and `metrics.defaults` point to at the
  // first call are what it receives.
  if (!m_lifecycle) {
    analytics = std::make_unique<ZRGoogleAnalytics>(std::make_unique<ZRAnalyticsIOSInfo>(metrics.facts.value), client,
                                                    "UA-1");
    m_lifecycle = std::make_unique<TelemetryLifecycle>(
        TelemetryLifecycle::Clients{*metrics.session, *metrics.uploader, *analytics, client, *metrics.defaults, info});
  }
  return *m_lifecycle;
}

// The hit's value field is dropped, so tests compare only the session control of screen views and
// the category/action/label of events.
std::vector<std::string> LifecycleHarness::reports() const {
  std::vector<std::string> lines;
  for (const auto& tracked : client.hits()) {
    const zrtelemetry::AnalyticsHit& hit = tracked.hit;
    lines.push_back(hit.type == zrtelemetry::AnalyticsHit::Type::ScreenView
                        ? hit.sessionControl
                        : hit.category + "/" + hit.action + "/" + hit.label);
  }
  return lines;
}

}  // namespace zrtest
