/*
 * Turns tracked hits into form-encoded payload lines, holds them in a bounded queue, and sends
 * them in batches from dispatch, on demand or from a self-rescheduling main-queue timer. m_sending
 * keeps one request in flight at a time, and answered puts a failed batch back at the front. Timer
 * and response callbacks hold a weak_ptr to m_alive, so they do nothing once the client is
 * destroyed. Crash reporting installs one process-wide terminate handler. That handler has the
 * client in g_crashReporter append an exception line to the pending file, which the next
 * setReportsUncaughtExceptions(true) queues and deletes.
 */
#include "ZRHttpAnalyticsClient.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "ZRMainQueue.h"
#include "ZRUrlLoader.h"
#include "ZRUrlText.h"

namespace zrtelemetry {

namespace {

constexpr size_t kHitsPerRequest = 20;
constexpr size_t kMostQueued = 500;  // the oldest hits give way beyond this
constexpr long kTimeoutSeconds = 60;

class Fields {
 public:
  // Empty values add no field at all, so a hit without a label sends no "el=". Only fields after
  // the first get a leading '&': add("v","1").add("t","event") gives "v=1&t=event".
  Fields& add(const char* name, const std::string& value) {
    if (value.empty()) return *this;
    if (!m_text.empty()) m_text += '&';
    m_text += name;
    m_text += '=';
    m_text += zrplatform::urlEscaped(value);
    return *this;
  }
  std::string str() const { return m_text; }

 private:
  std::string m_text;
};

const char* hitType(AnalyticsHit::Type type) {
  switch (type) {
    case AnalyticsHit::Type::Event:
      return "event";
    case AnalyticsHit::Type::ScreenView:
      return "screenview";
    case AnalyticsHit::Type::Exception:
      return "exception";
  }
  // Reached only for a value outside the enum; the empty text then drops the "t" field through
  // Fields::add.
  return "";
}

// The client that writes the hit of an uncaught exception; the handler it replaced runs after it.
std::atomic<HttpAnalyticsClient*> g_crashReporter{nullptr};
std::terminate_handler g_previousTerminate = nullptr;

}  // namespace

HttpAnalyticsClient::HttpAnalyticsClient(std::string endpoint, Device device, std::string pendingCrashPath)
    : m_endpoint(std::move(endpoint)), m_device(std::move(device)), m_pendingCrashPath(std::move(pendingCrashPath)) {}

HttpAnalyticsClient::~HttpAnalyticsClient() {
  HttpAnalyticsClient* self = this;
  // Clears the global only while it still points at this client, so another client's registration
  // is left in place.
  g_crashReporter.compare_exchange_strong(self, nullptr);
}

std::string HttpAnalyticsClient::payload(const TrackedHit& tracked, const Device& device) {
  const AnalyticsHit& hit = tracked.hit;
  Fields fields;
  fields.add("v", "1").add("tid", tracked.trackingId).add("cid", device.clientId).add("t", hitType(hit.type));
  if (hit.type == AnalyticsHit::Type::Event) {
    // "ev" is always present for events, "0" included, since to_string never yields an empty text.
    fields.add("ec", hit.category).add("ea", hit.action).add("el", hit.label).add("ev", std::to_string(hit.value));
  }
  if (hit.type == AnalyticsHit::Type::Exception) fields.add("exd", hit.description).add("exf", "1");
  fields.add("sc", hit.sessionControl).add("cd", tracked.screenName);
  for (const auto& [index, value] : tracked.customDimensions) fields.add(("cd" + std::to_string(index)).c_str(), value);
  return fields.add("sr", device.screenSize).add("ul", device.language).str();
}

void HttpAnalyticsClient::queue(TrackedHit hit) {
  m_lastTrackingId = hit.trackingId;
  m_queue.push_back(payload(hit, m_device));
  // With 500 lines queued, the 501st push drops the oldest line, so the most recent hits are kept.
  if (m_queue.size() > kMostQueued) m_queue.pop_front();
}

void HttpAnalyticsClient::setDispatchInterval(double seconds) {
  // A timer chain already runs when the old interval was positive, and starting a second would
  // double the dispatches. Setting 0 ends the chain at its next tick, since the callback
  // reschedules only while the interval is positive.
  const bool scheduled = m_dispatchInterval > 0;
  m_dispatchInterval = seconds;
  if (!scheduled && seconds > 0) scheduleDispatch();
}

void HttpAnalyticsClient::scheduleDispatch() {
  // m_alive dies with the client, so a callback that fires later sees the weak_ptr expired and
  // never touches this.
  zrplatform::mainQueue().postAfter(m_dispatchInterval, [this, alive = std::weak_ptr<bool>(m_alive)] {
    if (alive.expired()) return;
    dispatch();
    if (m_dispatchInterval > 0) scheduleDispatch();
  });
}

void HttpAnalyticsClient::dispatch() {
  // While a request is in flight, hits queued meanwhile wait for a later dispatch.
  if (m_sending || m_queue.empty()) return;
  std::deque<std::string> batch;
  std::string body;
  while (!m_queue.empty() && batch.size() < kHitsPerRequest) {
    // Each line ends in a newline. With 45 lines queued, 20 are sent and 25 stay.
    body += m_queue.front() + "\n";
    batch.push_back(std::move(m_queue.front()));
    m_queue.pop_front();
  }
  zrplatform::UrlRequest request;
  request.url = m_endpoint;
  request.method = "POST";
  request.body = std::move(body);
  request.headers = {"Content-Type: application/x-www-form-urlencoded"};
  request.timeoutSeconds = kTimeoutSeconds;
  request.discardBody = true;  // only the status counts
  m_sending = true;
  zrplatform::loadUrl(std::move(request), [this, alive = std::weak_ptr<bool>(m_alive),
                                           batch = std::move(batch)](zrplatform::UrlResponse response) mutable {
    if (!alive.expired()) answered(std::move(batch), response.received, response.status);
  });
}

void HttpAnalyticsClient::answered(std::deque<std::string> batch, bool received, long status) {
  m_sending = false;
  // Only a missing answer or a 5xx status puts the batch back; any other status discards it.
  if (!received || status >= 500) {
    // Pushing from the batch's back onto the queue's front restores its order ahead of newer hits:
    // batch [a,b,c] over queue [x] gives [a,b,c,x]. Once the queue holds 500, the batch's earlier
    // lines left over are dropped.
    while (!batch.empty() && m_queue.size() < kMostQueued) {
      m_queue.push_front(std::move(batch.back()));
      batch.pop_back();
    }
  }
}

void HttpAnalyticsClient::setReportsUncaughtExceptions(bool on) {
  if (!on) {
    HttpAnalyticsClient* self = this;
    g_crashReporter.compare_exchange_strong(self, nullptr);
    return;
  }
  // The pending lines are already-built payloads from an earlier run and are queued unchanged. If
  // the file is missing, getline fails at once and nothing is queued. The file is then removed so
  // its lines are not sent twice, and a failed remove is ignored through ec.
  std::ifstream pending(m_pendingCrashPath);
  std::string line;
  while (std::getline(pending, line))
    if (!line.empty()) m_queue.push_back(line);
  pending.close();
  std::error_code ec;
  std::filesystem::remove(m_pendingCrashPath, ec);
  static std::once_flag installed;
  // The handler is installed once per process; a later client only replaces g_crashReporter.
  std::call_once(installed, [] { g_previousTerminate = std::set_terminate(onTerminate); });
  g_crashReporter = this;
}

void HttpAnalyticsClient::writeCrash() const {
  TrackedHit crash;
  crash.trackingId = m_lastTrackingId;
  crash.hit.type = AnalyticsHit::Type::Exception;
  crash.hit.description = "uncaught exception";
  // Only a std::exception supplies what(); any other thrown type keeps "uncaught exception".
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      crash.hit.description = e.what();
    } catch (...) {
    }
  }
  // Append mode lets several crashes before the next launch each add their own line.
  if (FILE* file = fopen(m_pendingCrashPath.c_str(), "a")) {
    fprintf(file, "%s\n", payload(crash, m_device).c_str());
    fclose(file);
  }
}

void HttpAnalyticsClient::onTerminate() {
  if (HttpAnalyticsClient* reporter = g_crashReporter.load()) reporter->writeCrash();
  // The replaced handler runs after the crash line is written; abort ends the process if it
  // returns.
  if (g_previousTerminate) g_previousTerminate();
  abort();
}

}  // namespace zrtelemetry
