/*
 * Trackers stamp each hit with their current fields and queue it on the client that owns them, one
 * tracker per tracking id.
 */
#include "ZRAnalyticsClient.h"

namespace zrtelemetry {

AnalyticsTracker::AnalyticsTracker(IAnalyticsClient& client, std::string trackingId) : m_client(client) {
  m_fields.trackingId = std::move(trackingId);
}

void AnalyticsTracker::setCustomDimension(int index, const std::string& value) {
  m_fields.customDimensions[index] = value;
}

void AnalyticsTracker::setScreenName(const std::string& name) { m_fields.screenName = name; }

void AnalyticsTracker::send(const AnalyticsHit& hit) {
  // A copy, so later setters leave hits already queued unchanged.
  TrackedHit tracked = m_fields;
  tracked.hit = hit;
  m_client.queue(std::move(tracked));
}

AnalyticsTracker& IAnalyticsClient::tracker(const std::string& trackingId) {
  // operator[] makes an empty slot for a new id, filled here; later calls return that same
  // tracker.
  auto& slot = m_trackers[trackingId];
  if (!slot) slot = std::make_unique<AnalyticsTracker>(*this, trackingId);
  return *slot;
}

}  // namespace zrtelemetry
