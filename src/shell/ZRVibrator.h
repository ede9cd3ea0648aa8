// The device's vibration: a short rumble on the first haptic device the desktop has (a game controller that can
// rumble); nothing on a machine without one. Tests put a counting vibrator in the desktop's place.
#pragma once

namespace zrshell {

class Vibrator {
 public:
  virtual ~Vibrator() = default;
  virtual void vibrate() = 0;
};

// Main thread. Vibrates through the process's vibrator.
void vibrateDevice();
// Replaces the desktop's vibrator (null: the desktop's again). The vibrator is not owned.
void setVibrator(Vibrator* vibrator);

}  // namespace zrshell
