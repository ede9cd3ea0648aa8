// The analytics client that sends: hits queued, then POSTed to the endpoint setting in batches of at most 20, one
// hit a line as form fields (v=1&tid=...&cid=...&t=event&ec=...), at the dispatch interval on the main queue's
// clock and whenever asked. A batch that gets no answer or a 5xx is queued again for the next dispatch. With
// crash reporting on, an uncaught exception leaves one exception hit in a file, sent at the next launch.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "ZRAnalyticsClient.h"

namespace zrtelemetry {

class HttpAnalyticsClient : public IAnalyticsClient {
 public:
  struct Device {
    std::string clientId;    // the same on every launch on this machine
    std::string screenSize;  // "WxH" in pixels
    std::string language;    // e.g. "en-us"
  };

  // `pendingCrashPath`: where an uncaught exception's hit waits for the next launch.
  HttpAnalyticsClient(std::string endpoint, Device device, std::string pendingCrashPath);
  ~HttpAnalyticsClient() override;

  void setReportsUncaughtExceptions(bool on) override;
  void setDispatchInterval(double seconds) override;
  void queue(TrackedHit hit) override;
  void dispatch() override;
  bool sending() const override { return m_sending; }

  // One hit's line of the request body.
  static std::string payload(const TrackedHit& hit, const Device& device);

 private:
  void scheduleDispatch();
  void answered(std::deque<std::string> batch, bool received, long status);
  // Appends the hit of the exception under way to the pending-crash file.
  void writeCrash() const;
  static void onTerminate();

  const std::string m_endpoint;
  const Device m_device;
  const std::string m_pendingCrashPath;
  double m_dispatchInterval = 0;
  std::deque<std::string> m_queue;  // payload lines
  bool m_sending = false;
  std::string m_lastTrackingId;  // for the exception hit
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zrtelemetry
