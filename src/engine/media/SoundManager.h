// The sound manager: 32 voices over the process-wide OpenAL device and context, in free, reserved and playing
// sets. Sound player nodes reserve a voice, queue a sound on it and play it; update() gives finished voices back.
// Main thread only.
#pragma once

#include <set>

#include "ZRAudioSource.h"
#include "ZRLiveRef.h"

class SoundManager : public ZRLiveTarget<SoundManager> {
 public:
  static constexpr int kVoices = 32;

  // Opens the process-wide device and context if nobody has yet, makes the context current and makes the voices.
  SoundManager();
  // Stops every reserved voice through stopSource (so every owner hears its callback), then deletes the voices.
  // The device and context stay.
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // A free voice, now reserved and reset to its defaults; null when every voice is in use. The caller sets the
  // voice's owner and finished callback.
  ZRAudioSource* reserveSource();
  void playSource(ZRAudioSource* source);
  void restartSource(ZRAudioSource* source);
  void pauseSource(ZRAudioSource* source);
  // Stops the voice, gives it back to the pool, then calls its finished callback.
  void stopSource(ZRAudioSource* source);
  // Gives a reserved voice back to the pool, releasing its sounds.
  void recycleSource(ZRAudioSource* source);
  // For an owner that goes away while it holds a voice: forgets the owner and its callback and stops the voice
  // when it loops (it would never finish by itself); a voice playing once plays out and update() recycles it.
  void abandonSource(ZRAudioSource* source);
  // Gives every voice that has stopped back to the pool and calls its finished callback.
  void update();

  // These act on the process-wide context (and device) only.
  static void suspend();
  static void resume();
  static void makeCurrent();

  const std::set<ZRAudioSource*>& freeSources() const { return m_free; }
  const std::set<ZRAudioSource*>& reservedSources() const { return m_reserved; }
  const std::set<ZRAudioSource*>& playingSources() const { return m_playing; }

 private:
  // Only voices of this manager are moved between its sets (a voice of another manager is ignored).
  bool owns(ZRAudioSource* source) const;

  std::set<ZRAudioSource*> m_free;
  std::set<ZRAudioSource*> m_reserved;
  std::set<ZRAudioSource*> m_playing;  // overlaps the reserved set
};
