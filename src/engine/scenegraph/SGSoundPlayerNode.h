// Plays one sound on a voice that it reserves from the sound manager. Trigger, stop, pause and resume are levels
// acted on at each computation; the player computes only when something pulls it.
#pragma once

#include <cstdint>

#include "SGPorts.h"
#include "ZRLiveRef.h"

class SoundManager;
class ZRAudioSource;

class SGSoundPlayerNode final : public SGNode {
 public:
  // The manager is not owned: once the scripts delete it the player plays nothing.
  explicit SGSoundPlayerNode(SoundManager* soundManager);
  // A voice still held goes back to the manager, which lets a sound playing once play out and stops a loop.
  ~SGSoundPlayerNode() override;

  void compute() override;
  SGPort* portForID(SGPortID id) override;

  // The voice already held, or a newly reserved one owned by this node; null when none is free.
  ZRAudioSource* reserveSourceIfNeeded();
  // The manager's finished callback: the voice's owner goes back to idle.
  static void soundFinished(ZRAudioSource* voice);

  SoundManager* soundManager() const { return m_soundManager.get(); }
  ZRAudioSource* voice() const { return m_voice; }
  bool queued() const { return m_queued != 0; }

  SGBooleanPort playing;
  SGSoundPort sound;
  SGNumberPort x;
  SGNumberPort y;
  SGNumberPort dx;
  SGNumberPort dy;
  SGBooleanPort sourceRelative;
  SGNumberPort volume;
  SGNumberPort pitch;
  SGBooleanPort loop;
  SGBooleanPort trigger;
  SGBooleanPort stop;
  SGBooleanPort pause;
  SGBooleanPort resume;

 private:
  // Queues the sound once and starts or restarts the voice; false when the voice was given back (no sound).
  bool startPlayback(ZRAudioSource* voice);
  void followInputs();

  ZRLiveRef<SoundManager> m_soundManager;
  ZRAudioSource* m_voice = nullptr;
  int32_t m_queued = 0;
};
