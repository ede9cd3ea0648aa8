// How the player starts a game once the controller exists: the view appears, the game project is loaded, the
// game starts with its first frame; and what it reports to telemetry along the way. This is the one place that
// the application delegate's start-up (start-up screen, start gate, loading indicator, plug-ins) will take over.
#pragma once

#include <string>
#include <vector>

#include "ZRNotificationCenter.h"

namespace zrshell {
class ZRGameViewController;
}
namespace zrtelemetry {
class TelemetryLifecycle;
}

namespace zrplayer {

// `projectPath` empty: the bundle has no game project; that is logged and the start goes on without one.
void launchGame(zrshell::ZRGameViewController& controller, const std::string& projectPath);

// Telemetry of one run, for the main bundle: the launch when made, the game's start, then background, foreground,
// activation and termination as the application's notifications report them. Termination is reported once,
// by the notification or at the latest when the reports end, and the sends under way are given a few seconds.
class LifecycleReports {
 public:
  LifecycleReports();
  ~LifecycleReports();
  LifecycleReports(const LifecycleReports&) = delete;
  LifecycleReports& operator=(const LifecycleReports&) = delete;

  void gameStarted();

 private:
  void terminating();

  zrtelemetry::TelemetryLifecycle& m_telemetry;
  std::vector<zrplatform::NotificationCenter::Token> m_observers;
  bool m_terminated = false;
};

}  // namespace zrplayer
