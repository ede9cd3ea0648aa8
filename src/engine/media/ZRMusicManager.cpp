/*
 * Runs the state machine of ZRMusicManager.h. Each public call asks the current state, which acts
 * on the one ZRMusic the manager owns and answers the number of the state to move to;
 * transitionToNewState then switches to that state. Every state holds a pointer to m_music, which
 * is built before them. Volume and isPlaying skip the states and go straight to ZRMusic.
 */
#include "ZRMusicManager.h"

#include "ZRMainQueue.h"
#include "ZRMusicStream.h"

int ZRMusicState::load(const std::string& path, bool looping, bool stopFirst) {
  // Only the stopped state passes false, since nothing plays there to stop. Example: a path no
  // player can be made for answers ZRMusicStopped, whatever the state was before.
  if (stopFirst) m_music->stop();
  if (!m_music->initSound(path, looping)) return ZRMusicStopped;
  m_music->play();
  return ZRMusicPlaying;
}

int ZRMusicPlayingState::play(const std::string& path, bool looping) {
  return path.empty() ? ZRMusicPlaying : load(path, looping, true);
}

int ZRMusicPlayingState::pause() {
  // With no player there is nothing to pause, so the manager moves to stopped.
  if (!m_music->isValid()) return ZRMusicStopped;
  m_music->pause();
  return ZRMusicPaused;
}

int ZRMusicPlayingState::stop() {
  m_music->stop();
  return ZRMusicStopped;
}

int ZRMusicPausedState::play(const std::string& path, bool looping) {
  // A new path replaces the paused track; an empty one resumes it.
  if (!path.empty()) return load(path, looping, true);
  if (!m_music->isValid()) return ZRMusicStopped;
  m_music->resume();
  return ZRMusicPlaying;
}

int ZRMusicPausedState::pause() { return ZRMusicPaused; }

int ZRMusicPausedState::stop() {
  m_music->stop();
  return ZRMusicStopped;
}

int ZRMusicStoppedState::play(const std::string& path, bool looping) {
  return path.empty() ? ZRMusicStopped : load(path, looping, false);
}

int ZRMusicStoppedState::pause() { return ZRMusicStopped; }

int ZRMusicStoppedState::stop() { return ZRMusicStopped; }

ZRMusicManager& ZRMusicManager::sharedMusicManager() {
  // Thread-safe initialisation stands in for a lock around the first use. At exit the current track's thread is
  // stopped; it posts to the main queue until then, so the queue is made first and outlives the manager.
  static ZRMusicManager& shared = []() -> ZRMusicManager& {
    zrplatform::mainQueue();
    static ZRMusicManager manager(ZRMusicStream::open);
    return manager;
  }();
  return shared;
}

ZRMusicManager::ZRMusicManager(ZRMusicPlayerFactory factory) : m_music(std::move(factory)) {
  m_states[ZRMusicPlaying] = std::make_unique<ZRMusicPlayingState>(&m_music);
  m_states[ZRMusicPaused] = std::make_unique<ZRMusicPausedState>(&m_music);
  m_states[ZRMusicStopped] = std::make_unique<ZRMusicStoppedState>(&m_music);
  m_currentState = m_states[ZRMusicStopped].get();
}

void ZRMusicManager::playMusic(const std::string& path, bool looping) {
  transitionToNewState(m_currentState->play(path, looping));
}

void ZRMusicManager::pauseMusic() { transitionToNewState(m_currentState->pause()); }

void ZRMusicManager::stopMusic() { transitionToNewState(m_currentState->stop()); }

// A number with no state is ignored. Example: stop while stopped answers ZRMusicStopped, and the
// pointer stays as it is.
void ZRMusicManager::transitionToNewState(int state) {
  auto found = m_states.find(state);
  if (found != m_states.end() && found->second.get() != m_currentState) m_currentState = found->second.get();
}

void ZRMusicManager::setVolume(float volume) { m_music.setVolume(volume); }

float ZRMusicManager::getVolume() const { return m_music.getVolume(); }

bool ZRMusicManager::isPlaying() const { return m_music.isPlaying(); }
