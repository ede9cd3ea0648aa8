// Shared pieces of the telemetry tests: fixed device facts, a store in a temporary folder, a session over it with
// a clock and UUIDs the test sets, and a loopback collector whose answers the test scripts.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "TallyraDatabase.h"
#include "TallyraSession.h"
#include "TelemetryLifecycle.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UploaderThread.h"
#include "ZRAnalytics.h"
#include "ZRAnalyticsClient.h"
#include "ZRDeviceFacts.h"
#include "ZRUserDefaults.h"

namespace zrtest {

class FakeFacts : public zrtelemetry::DeviceFactsProvider {
 public:
  FakeFacts();
  zrtelemetry::DeviceFacts facts() const override { return value; }
  zrtelemetry::DeviceFacts value;
};

// Parses the text with a strict JSON parser; empty when it parses, else the parser's complaint.
std::string jsonError(const std::string& text);
// Inflates a gzip stream; empty when it is not one.
std::string gunzip(const std::string& bytes);

// A store, user defaults and a session in a temporary folder; the clock starts at 1000 s and UUIDs count up
// ("UUID-1", "UUID-2", ...). Diagnostics are kept in `log`.
struct SessionHarness {
  explicit SessionHarness(const std::string& collectorURL = "");
  ~SessionHarness();

  // Runs the main queue until the uploader is idle (at most 20 s).
  bool waitForUpload();
  std::vector<std::string> storedRecords();  // every events row's text, in row order
  bool logged(const std::string& text) const;

  TempDir dir;
  double now = 1000.0;
  int uuids = 0;
  std::vector<std::string> log;
  FakeFacts facts;
  std::unique_ptr<zrtelemetry::TallyraDatabase> store;
  std::unique_ptr<zrplatform::UserDefaults> defaults;
  std::unique_ptr<zrtelemetry::UploaderThread> uploader;
  std::unique_ptr<zrtelemetry::TallyraSession> session;
};

// A collector on 127.0.0.1 that answers every request with `status` (changeable between requests), and with
// `answer`'s body and headers (set before the first request).
class LoopbackCollector {
 public:
  LoopbackCollector();
  LoopbackHttpServer::Reply answer;
  std::string url() const { return m_server.url("/collect"); }
  std::atomic<int> status{200};
  std::atomic<double> delaySeconds{0};
  std::vector<LoopbackHttpServer::Request> requests() const { return m_server.requests(); }

 private:
  LoopbackHttpServer m_server;
};

// The life-cycle reports over a session harness (ZRUserID 12, ZRAppID 34) and a recording analytics client.
struct LifecycleHarness {
  explicit LifecycleHarness(const std::string& collectorURL = "");
  ~LifecycleHarness();

  zrtelemetry::TelemetryLifecycle& lifecycle();
  // The hits sent so far, as "category/action/label" for events and "start"/"end" for screen views.
  std::vector<std::string> reports() const;

  SessionHarness metrics;
  zrplatform::PropertyList info = zrplatform::PropertyList::dictionary();
  zrtelemetry::RecordingAnalyticsClient client;
  std::unique_ptr<zrtelemetry::ZRGoogleAnalytics> analytics;

 private:
  std::unique_ptr<zrtelemetry::TelemetryLifecycle> m_lifecycle;
};

}  // namespace zrtest
