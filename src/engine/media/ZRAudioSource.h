// One voice of the sound manager: an OpenAL source with the sounds queued on it, its owner (the node that reserved
// it) and the owner's finished callback. Every OpenAL call is followed by an error check that reports on standard
// error. Without an OpenAL device (no sound card) the voice has no source and its calls do nothing. Headless
// (virtual process clock) the voice's end is counted on that clock (ZRPlayhead.h) from its sounds' lengths and
// its pitch, so a sound ends at the same frame in every run.
#pragma once

#include <AL/al.h>

#include <memory>
#include <vector>

#include "ZRPlayhead.h"

class SGSound;

class ZRAudioSource {
 public:
  using FinishedCallback = void (*)(ZRAudioSource* source);

  ZRAudioSource();
  ~ZRAudioSource();
  ZRAudioSource(const ZRAudioSource&) = delete;
  ZRAudioSource& operator=(const ZRAudioSource&) = delete;

  // True when the source has stopped (a voice without a source counts as stopped).
  bool isStopped() const;
  // The device paused (true) or going again: headless, the voices' clock holds meanwhile.
  static void holdAll(bool held);
  void play();
  void pause();
  // Stops the source and detaches every buffer.
  void stop();
  void setToDefault();
  void setLocation(float x, float y);
  void setVelocity(float x, float y);
  void setVolume(float volume);
  void setPitch(float pitch);
  void setLooping(bool looping);
  bool isLooping() const;
  void setRelative(bool relative);
  // Queues the sound's buffers and keeps a share of the sound while they are queued; nothing for a null sound.
  void queueBuffers(const std::shared_ptr<SGSound>& sound);
  // Detaches every buffer, then releases the queued sounds, last first.
  void unqueueBuffers();

  void* owner() const { return m_owner; }
  void setOwner(void* owner) { m_owner = owner; }
  FinishedCallback finishedCallback() const { return m_finished; }
  void setFinishedCallback(FinishedCallback callback) { m_finished = callback; }
  ALuint sourceName() const { return m_source; }
  size_t queuedSoundCount() const { return m_queued.size(); }

 private:
  void detachBuffers(const char* call);
  double queuedSeconds() const;
  bool playedOut() const;  // on the process clock

  enum class State { Initial, Playing, Paused, Stopped };
  State m_state = State::Initial;
  bool m_looping = false;
  double m_length = 0;  // of the sounds queued when it started, in seconds
  ZRPlayhead m_playhead;

  void* m_owner = nullptr;
  FinishedCallback m_finished = nullptr;
  ALuint m_source = 0;
  std::vector<std::shared_ptr<SGSound>> m_queued;
};
