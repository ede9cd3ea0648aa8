/*
 * Starts the game through the controller in the order it needs, and keeps one run's telemetry in
 * step with the application's lifecycle notifications. LifecycleReports reports the launch while
 * it is built, sends background, foreground and activation notifications straight to the telemetry
 * object, and routes termination through terminating, so it is reported once whether it arrives by
 * notification or from the destructor.
 */
#include "LaunchSequence.h"

#include "TelemetryLifecycle.h"
#include "ZRApplication.h"
#include "ZRGameViewController.h"
#include "ZRLog.h"
#include "ZRProvisioningProfile.h"

namespace zrplayer {

namespace {

constexpr double kTelemetrySendSeconds = 5.0;

zrtelemetry::ProfileKind mainBundleProfileKind() {
  auto profile = zrshell::ZRProvisioningProfile::mainBundleProfile();
  if (!profile) return zrtelemetry::ProfileKind::None;
  // Profile type 0 maps to Development, 1 to AdHoc and any other value to Store; a bundle with no
  // profile is None.
  switch (profile->type()) {
    case 0: return zrtelemetry::ProfileKind::Development;
    case 1: return zrtelemetry::ProfileKind::AdHoc;
    default: return zrtelemetry::ProfileKind::Store;
  }
}

}  // namespace

void launchGame(zrshell::ZRGameViewController& controller, const std::string& projectPath) {
  controller.viewDidAppear();
  if (projectPath.empty()) LOGE("zrplayer", "the bundle has no game project (no \"gameproj\" resource)");
  controller.loadGameFromPath(projectPath);
  controller.play();
}

LifecycleReports::LifecycleReports()
    : m_telemetry(zrtelemetry::TelemetryLifecycle::forMainBundle(mainBundleProfileKind())) {
  m_telemetry.launched();
  zrplatform::NotificationCenter& center = zrplatform::defaultCenter();
  // Each observer keeps `this` and the member to call; the tokens are stored so the destructor can
  // remove them.
  auto observe = [&](const char* name, void (LifecycleReports::*report)()) {
    m_observers.push_back(center.addObserver(name, nullptr, [this, report](const zrplatform::Notification&) {
      (this->*report)();
    }));
  };
  auto observeTelemetry = [&](const char* name, void (zrtelemetry::TelemetryLifecycle::*report)()) {
    m_observers.push_back(center.addObserver(name, nullptr, [this, report](const zrplatform::Notification&) {
      (m_telemetry.*report)();
    }));
  };
  observeTelemetry(zrplatform::ZRApplicationDidEnterBackgroundNotification,
                   &zrtelemetry::TelemetryLifecycle::enteredBackground);
  observeTelemetry(zrplatform::ZRApplicationWillEnterForegroundNotification,
                   &zrtelemetry::TelemetryLifecycle::enteringForeground);
  observeTelemetry(zrplatform::ZRApplicationDidBecomeActiveNotification,
                   &zrtelemetry::TelemetryLifecycle::becameActive);
  observe(zrplatform::ZRApplicationWillTerminateNotification, &LifecycleReports::terminating);
}

LifecycleReports::~LifecycleReports() {
  // The observers go first so no notification can reach the object once it is being destroyed;
  // terminating then reports only if the notification has not done so already.
  for (auto token : m_observers) zrplatform::defaultCenter().removeObserver(token);
  terminating();
  // Gives the sends under way up to kTelemetrySendSeconds to finish.
  m_telemetry.finishSending(kTelemetrySendSeconds);
}

void LifecycleReports::gameStarted() { m_telemetry.gameStarted(); }

void LifecycleReports::terminating() {
  if (m_terminated) return;
  m_terminated = true;
  m_telemetry.terminating();
}

}  // namespace zrplayer
