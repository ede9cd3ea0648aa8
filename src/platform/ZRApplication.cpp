/*
 * Tracks the life cycle as Active, Inactive and Background, posts each change on the default
 * centre with the application as its object, and keeps one instance per process through
 * sharedApplication(). The changes chain: from Active, enterBackground posts will-resign and then
 * did-enter-background. From Background, becomeActive goes through enterForeground, which posts
 * will-enter-foreground and then calls becomeActive again from Inactive.
 */
#include "ZRApplication.h"

#include "ZRNotificationCenter.h"

namespace zrplatform {

const char* const ZRApplicationWillResignActiveNotification = "ZRApplicationWillResignActiveNotification";
const char* const ZRApplicationDidBecomeActiveNotification = "ZRApplicationDidBecomeActiveNotification";
const char* const ZRApplicationDidEnterBackgroundNotification = "ZRApplicationDidEnterBackgroundNotification";
const char* const ZRApplicationWillEnterForegroundNotification = "ZRApplicationWillEnterForegroundNotification";
const char* const ZRApplicationDidReceiveMemoryWarningNotification =
    "ZRApplicationDidReceiveMemoryWarningNotification";
const char* const ZRApplicationWillTerminateNotification = "ZRApplicationWillTerminateNotification";

void Application::resignActive() {
  // Only the Active state resigns, so enterBackground from Inactive posts no resign.
  if (m_state != ApplicationState::Active) return;
  m_state = ApplicationState::Inactive;
  defaultCenter().post(ZRApplicationWillResignActiveNotification, this);
}

void Application::becomeActive() {
  if (m_state == ApplicationState::Active) return;
  if (m_state == ApplicationState::Background) {
    enterForeground();
    return;
  }
  m_state = ApplicationState::Active;
  defaultCenter().post(ZRApplicationDidBecomeActiveNotification, this);
}

void Application::enterBackground() {
  if (m_state == ApplicationState::Background) return;
  resignActive();
  m_state = ApplicationState::Background;
  defaultCenter().post(ZRApplicationDidEnterBackgroundNotification, this);
}

void Application::enterForeground() {
  if (m_state != ApplicationState::Background) return;
  // Inactive is set before becomeActive is called, so that call does not loop back here.
  m_state = ApplicationState::Inactive;
  defaultCenter().post(ZRApplicationWillEnterForegroundNotification, this);
  becomeActive();
}

void Application::receiveMemoryWarning() { defaultCenter().post(ZRApplicationDidReceiveMemoryWarningNotification, this); }

void Application::terminate() {
  // Posts only once until reset() clears the flag.
  if (m_terminating) return;
  m_terminating = true;
  defaultCenter().post(ZRApplicationWillTerminateNotification, this);
}

void Application::setIdleTimerDisabled(bool disabled) {
  // The handler hears only real changes.
  if (disabled == m_idleTimerDisabled) return;
  m_idleTimerDisabled = disabled;
  if (m_idleTimerHandler) m_idleTimerHandler(disabled);
}

void Application::reset() {
  m_state = ApplicationState::Active;
  m_terminating = false;
  m_idleTimerDisabled = false;
  // The state returns to Active without posting anything, and the handler is dropped.
  m_idleTimerHandler = nullptr;
}

Application& sharedApplication() {
  static Application application;
  return application;
}

}  // namespace zrplatform
