// The application's life cycle as the shell sees it: active (in front, with input), inactive (shown but without
// focus), or in the background (minimised), each change posted on the default notification centre; plus the
// idle-timer switch that keeps the screen saver away while a game plays. Main thread only.
#pragma once

#include <functional>

namespace zrplatform {

extern const char* const ZRApplicationWillResignActiveNotification;
extern const char* const ZRApplicationDidBecomeActiveNotification;
extern const char* const ZRApplicationDidEnterBackgroundNotification;
extern const char* const ZRApplicationWillEnterForegroundNotification;
extern const char* const ZRApplicationDidReceiveMemoryWarningNotification;
extern const char* const ZRApplicationWillTerminateNotification;

enum class ApplicationState { Active, Inactive, Background };

class Application {
 public:
  ApplicationState state() const { return m_state; }
  bool isActive() const { return m_state == ApplicationState::Active; }

  // Each changes the state and posts its notification; a change to the state the application is already in
  // posts nothing. Entering the background resigns first when active; coming back to the foreground becomes
  // active after it.
  void resignActive();
  void becomeActive();
  void enterBackground();
  void enterForeground();
  void receiveMemoryWarning();
  void terminate();
  bool terminating() const { return m_terminating; }

  void setIdleTimerDisabled(bool disabled);
  bool idleTimerDisabled() const { return m_idleTimerDisabled; }
  // Called with each change of the switch (the window turns the screen saver off and on).
  void setIdleTimerHandler(std::function<void(bool disabled)> handler) { m_idleTimerHandler = std::move(handler); }

  // Back to a fresh, active application (each player run in a process starts from here).
  void reset();

 private:
  ApplicationState m_state = ApplicationState::Active;
  bool m_terminating = false;
  bool m_idleTimerDisabled = false;
  std::function<void(bool)> m_idleTimerHandler;
};

Application& sharedApplication();

}  // namespace zrplatform
