/*
 * Turns application life-cycle calls into analytics events and metrics-session steps. Launch
 * starts analytics tracking and the metrics session. Going to the background or terminating closes
 * the session and uploads, and coming back resumes it. Every analytics event goes through track,
 * which labels it with a value from the analytics data. The session opens only after launched has
 * given it its key. finishSending drains the main queue until both clients have answered.
 */
#include "TelemetryLifecycle.h"

#include "TallyraSession.h"
#include "TelemetrySettings.h"
#include "UploaderThread.h"
#include "ZRAnalytics.h"
#include "ZRAnalyticsClient.h"
#include "ZRAppKey.h"
#include "ZRAppSettings.h"
#include "ZRBundle.h"
#include "ZRLog.h"
#include "ZRMainQueue.h"
#include "ZRUserDefaults.h"

namespace zrtelemetry {

TelemetryLifecycle& TelemetryLifecycle::forMainBundle(ProfileKind profile) {
  // Only the first call's profile counts, and these facts reach the session only when this call is
  // the first to create it.
  static const LinuxDeviceFacts& facts = *new LinuxDeviceFacts(profile);
  static TelemetryLifecycle& lifecycle =
      *new TelemetryLifecycle({TallyraSession::sharedTallyraSession(facts), UploaderThread::sharedUploaderThread(),
                               ZRGoogleAnalytics::sharedAnalytics(facts), ZRGoogleAnalytics::sharedClient(),
                               zrplatform::standardUserDefaults(), zrplatform::mainBundleInfo()});
  return lifecycle;
}

TelemetryLifecycle::TelemetryLifecycle(Clients clients) : m_clients(clients) {}

void TelemetryLifecycle::track(const char* category, const char* action, const char* labelKey) {
  // A label key missing from the analytics data gives an empty label. The value is always 1.
  m_clients.analytics.trackEvent(category, action, m_clients.analytics.analyticsInfo().value(labelKey).value_or(""), 1);
}

void TelemetryLifecycle::launched() {
  // Read before anything is written, so the install events go out only on a first launch. The flag
  // is set only at the end.
  const bool launchedBefore = m_clients.defaults.boolean(ZRAppInstallTrackingKey).value_or(false);
  m_clients.analytics.startTracking();
  if (!launchedBefore) {
    track(ZRACDevleoper, ZRAppInstallTrackingKey, ZRAppIDPlistKey);
    track(ZRACLifecycle, ZRAppInstallTrackingKey, ZRAppIDPlistKey);
  }
  track(ZRACLifecycle, ZRAppLaunchedTrackingKey, ZRAppIDPlistKey);

  // Without the user defaults the player's opt-out is unknown: no metrics session is opened (nor any later one,
  // without an application key), so nothing is collected.
  if (m_clients.defaults.unreadable()) {
    LOGE("ZRTelemetry", "the user defaults cannot be read, so neither can \"%s\": no metrics are collected",
         ZRMetricsOptOutKey);
  } else {
    const std::string key = metricsApplicationKey(m_clients.info);
    // initialize comes first so that the opt record applyOptOutSetting may write carries the key.
    // startSession's own initialize then refuses the key and goes on to open.
    m_clients.metrics.initialize(key);
    applyOptOutSetting();
    m_clients.metrics.startSession(key);
  }

  if (!launchedBefore) {
    m_clients.defaults.setBoolean(ZRAppInstallTrackingKey, true);
    m_clients.defaults.synchronize();
  }
}

// The player's own switch: set, it opts out before a session can open, so nothing of this launch is recorded.
void TelemetryLifecycle::applyOptOutSetting() {
  // Acts only when the user default is set and disagrees with the store. ZRMetricsOptOut true
  // while opted in opts out, and false while opted out opts back in. An unset default leaves the
  // store's state.
  if (auto optOut = m_clients.defaults.boolean(ZRMetricsOptOutKey); optOut && *optOut == m_clients.metrics.isOptedIn())
    m_clients.metrics.setOptIn(!*optOut);
}

void TelemetryLifecycle::gameStarted() {
  // Remembered so that becameActive repeats playGame only after the game has started.
  m_gameStarted = true;
  trackPlayGame();
}

void TelemetryLifecycle::trackPlayGame() {
  track(ZRACDevleoper, ZRPlayGameTrackingKey, ZRUserIDPlistKey);
  track(ZRACLifecycle, ZRPlayGameTrackingKey, ZRAppIDPlistKey);
}

void TelemetryLifecycle::enteredBackground() {
  track(ZRACLifecycle, ZRGAAppHibernateAction, ZRAppIDPlistKey);
  m_clients.analytics.stopTracking();
  // Close comes before upload so the close and flow records are staged in this upload.
  m_clients.metrics.close();
  m_clients.metrics.upload();
}

void TelemetryLifecycle::enteringForeground() {
  m_clients.analytics.startTracking();
  track(ZRACLifecycle, ZRDataWarehouseAppResume, ZRAppIDPlistKey);
  // Within the background timeout the previous session is reopened, otherwise a new one opens. The
  // resume event then lands in that session, and tagEvent uploads again.
  m_clients.metrics.resume();
  m_clients.metrics.upload();
  m_clients.metrics.tagEvent(ZRDataWarehouseAppResume);
}

void TelemetryLifecycle::becameActive() {
  if (m_gameStarted) trackPlayGame();
}

void TelemetryLifecycle::terminating() {
  track(ZRACLifecycle, ZRAppExitedTrackingKey, ZRAppIDPlistKey);
  m_clients.analytics.stopTracking();
  m_clients.metrics.close();
  m_clients.metrics.upload();
}

bool TelemetryLifecycle::finishSending(double timeoutSeconds) {
  // Queued hits are dispatched before draining, so the wait covers their sending.
  m_clients.analyticsClient.dispatch();
  return zrplatform::mainQueue().drainUntil(
      [this] { return !m_clients.uploader.isUploading() && !m_clients.analyticsClient.sending(); }, timeoutSeconds);
}

}  // namespace zrtelemetry
