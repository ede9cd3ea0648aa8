#include "ZRVibrator.h"

#include "ZRLog.h"
#include "ZRSDL.h"

namespace zrshell {

namespace {

constexpr Uint32 kRumbleMilliseconds = 400;

// Opens the first haptic device on first use and keeps it for the process's life: closing it would end the
// rumble at once.
class DesktopVibrator : public Vibrator {
 public:
  void vibrate() override {
    if (!open()) return;
    if (sdl().SDL_HapticRumblePlay(m_haptic, 1.0f, kRumbleMilliseconds) != 0)
      LOGI("ZRVibrator: the rumble failed: %s", sdl().SDL_GetError());
  }

 private:
  bool open() {
    if (m_haptic) return true;
    if (!m_initialised) m_initialised = sdlLoad(nullptr) && sdl().SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    if (!m_initialised || sdl().SDL_NumHaptics() < 1) return false;
    m_haptic = sdl().SDL_HapticOpen(0);
    if (m_haptic && sdl().SDL_HapticRumbleInit(m_haptic) == 0) return true;
    if (m_haptic) sdl().SDL_HapticClose(m_haptic);
    m_haptic = nullptr;
    return false;
  }

  bool m_initialised = false;
  SDL_Haptic* m_haptic = nullptr;
};

Vibrator* g_vibrator = nullptr;

}  // namespace

void vibrateDevice() {
  static DesktopVibrator& desktop = *new DesktopVibrator;
  (g_vibrator ? g_vibrator : &desktop)->vibrate();
}

void setVibrator(Vibrator* vibrator) { g_vibrator = vibrator; }

}  // namespace zrshell
