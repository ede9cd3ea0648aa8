// What the application reports to its two telemetry clients at each point of its life: the metrics session and
// the analytics wrapper, in the order and with the values the start-up sequence gives them.
#pragma once

#include <memory>

#include "ZRDeviceFacts.h"

namespace zrplatform {
class PropertyList;
class UserDefaults;
}  // namespace zrplatform

namespace zrtelemetry {

class IAnalyticsClient;
class TallyraSession;
class UploaderThread;
class ZRGoogleAnalytics;

class TelemetryLifecycle {
 public:
  struct Clients {
    TallyraSession& metrics;
    UploaderThread& uploader;
    ZRGoogleAnalytics& analytics;
    IAnalyticsClient& analyticsClient;
    zrplatform::UserDefaults& defaults;
    const zrplatform::PropertyList& info;  // the bundle's Info.plist
  };

  // The shared clients of the main bundle (set before the call), with the provisioning-profile kind of its bundle.
  static TelemetryLifecycle& forMainBundle(ProfileKind profile);

  explicit TelemetryLifecycle(Clients clients);

  // At launch: analytics tracking and the launch events ("firstLaunch" once per installation), then the metrics
  // session under the key "<ZRUserID>-<ZRAppID>"; the user default "ZRMetricsOptOut" applies before it opens, and
  // no session opens while the user defaults cannot be read.
  void launched();
  // When the game has started (both the start-up screen and the load are done).
  void gameStarted();
  void enteredBackground();
  void enteringForeground();
  // "playGame" again, once the game has started.
  void becameActive();
  void terminating();

  // Main thread. Sends the queued analytics hits and runs the main queue until they and the metrics upload have
  // been answered (or failed), or `timeoutSeconds` have passed; true when both were answered in time.
  bool finishSending(double timeoutSeconds);

 private:
  void applyOptOutSetting();
  // An analytics event labelled with the analytics data's value under labelKey.
  void track(const char* category, const char* action, const char* labelKey);
  void trackPlayGame();

  Clients m_clients;
  bool m_gameStarted = false;
};

}  // namespace zrtelemetry
