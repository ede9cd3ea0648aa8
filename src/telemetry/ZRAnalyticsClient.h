// The analytics client the wrappers report through: trackers that keep fields for every later hit, hits queued
// and dispatched at an interval. Two clients: one that sends over HTTP (ZRHttpAnalyticsClient.h) and one that
// records, for tests and for runs that have no analytics endpoint.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zrtelemetry {

struct AnalyticsHit {
  enum class Type { Event, ScreenView, Exception };
  Type type = Type::Event;
  std::string category, action, label;  // an event's
  int64_t value = 0;
  std::string sessionControl;  // a screen view's: "start", "end" or none
  std::string description;     // an exception's
};

// A hit as the tracker sends it: with the tracker's fields at that moment.
struct TrackedHit {
  std::string trackingId;
  std::map<int, std::string> customDimensions;
  std::string screenName;
  AnalyticsHit hit;
};

class IAnalyticsClient;

class AnalyticsTracker {
 public:
  AnalyticsTracker(IAnalyticsClient& client, std::string trackingId);
  void setCustomDimension(int index, const std::string& value);
  void setScreenName(const std::string& name);
  void send(const AnalyticsHit& hit);

 private:
  IAnalyticsClient& m_client;
  TrackedHit m_fields;
};

class IAnalyticsClient {
 public:
  virtual ~IAnalyticsClient() = default;
  virtual void setReportsUncaughtExceptions(bool on) = 0;
  virtual void setDispatchInterval(double seconds) = 0;
  // Queues the hit for the next dispatch.
  virtual void queue(TrackedHit hit) = 0;
  // Sends what is queued now (a batch at a time).
  virtual void dispatch() = 0;
  // A batch is on its way.
  virtual bool sending() const = 0;

  // The tracker of a tracking id, made on first use and kept for the client's life.
  AnalyticsTracker& tracker(const std::string& trackingId);

 private:
  std::map<std::string, std::unique_ptr<AnalyticsTracker>> m_trackers;
};

class RecordingAnalyticsClient : public IAnalyticsClient {
 public:
  void setReportsUncaughtExceptions(bool on) override { m_reportsUncaughtExceptions = on; }
  void setDispatchInterval(double seconds) override { m_dispatchInterval = seconds; }
  void queue(TrackedHit hit) override { m_hits.push_back(std::move(hit)); }
  void dispatch() override {}
  bool sending() const override { return false; }

  bool reportsUncaughtExceptions() const { return m_reportsUncaughtExceptions; }
  double dispatchInterval() const { return m_dispatchInterval; }
  const std::vector<TrackedHit>& hits() const { return m_hits; }

 private:
  bool m_reportsUncaughtExceptions = false;
  double m_dispatchInterval = 0;
  std::vector<TrackedHit> m_hits;
};

}  // namespace zrtelemetry
