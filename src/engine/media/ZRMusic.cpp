/*
 * Plays music through a player that the factory makes for each file; every call goes to that
 * player and does nothing before initSound has made one.
 */
#include "ZRMusicManager.h"

ZRMusic::ZRMusic(ZRMusicPlayerFactory factory) : m_factory(std::move(factory)) {}

bool ZRMusic::initSound(const std::string& path, bool looping) {
  m_player.reset();
  m_player = m_factory ? m_factory(path) : nullptr;
  if (!m_player) return false;
  m_player->setLooping(looping);
  return true;
}

void ZRMusic::play() {
  if (!m_player) return;
  m_player->setVolume(m_volume);
  m_player->play();
}

void ZRMusic::resume() { play(); }

void ZRMusic::stop() {
  if (m_player) m_player->stop();
}

void ZRMusic::pause() {
  if (m_player) m_player->pause();
}

void ZRMusic::setVolume(float volume) {
  if (!m_player) return;
  // The volume is kept for play() and reaches the player now only while it is playing; getVolume
  // reads the player's own volume.
  m_volume = volume;
  if (m_player->isPlaying()) m_player->setVolume(volume);
}

float ZRMusic::getVolume() const { return m_player ? m_player->volume() : 0.0f; }

bool ZRMusic::isPlaying() const { return m_player && m_player->isPlaying(); }
