// The window's events as the shell's input: focus lost and gained resign and restore the application's active
// state, minimise and restore send it to the background and back, closing the window terminates, SDL's
// low-memory event is a memory warning, a resize rebuilds the game view (a resize to the other shape turns the
// device), the left mouse button is one finger and touch-screen fingers are fingers, and the accelerometer comes
// from a game controller's sensor, or else from the arrow keys, which tilt the device by up to one g.
#pragma once

#include <SDL.h>

#include <map>

#include "ZRMainLoop.h"

namespace zrplatform {
class Application;
}

namespace zrshell {

class EAGLGameView;
class WindowSurface;

// The surface under `view` is now width × height pixels: the next tick rebuilds it, and a change between wider
// and taller than high turns the device between landscape and portrait.
void handleSurfaceResize(EAGLGameView& view, int width, int height);

class WindowEvents : public zrplatform::EventSource {
 public:
  WindowEvents(WindowSurface& surface, zrplatform::Application& application, zrplatform::MainLoop& loop);
  ~WindowEvents() override;
  WindowEvents(const WindowEvents&) = delete;
  WindowEvents& operator=(const WindowEvents&) = delete;

  // The view the input goes to; null drops it.
  void setView(EAGLGameView* view) { m_view = view; }

  size_t dispatchPending() override;
  size_t waitAndDispatch(double seconds) override;
  void wake() override;

  // The key a held left mouse button has among the fingers.
  static constexpr int64_t kMouseFinger = -1;

 private:
  void openControllers();
  void handle(const SDL_Event& event);
  void handleWindowEvent(const SDL_WindowEvent& event);
  void handleMouse(const SDL_Event& event);
  void handleFinger(const SDL_TouchFingerEvent& event);
  void handleArrowKey(const SDL_KeyboardEvent& event);
  void handleController(const SDL_Event& event);
  void sendArrowTilt();

  WindowSurface& m_surface;
  zrplatform::Application& m_application;
  zrplatform::MainLoop& m_loop;
  EAGLGameView* m_view = nullptr;
  Uint32 m_wakeEvent = 0;
  bool m_controllersTried = false;
  bool m_controllers = false;
  std::map<SDL_JoystickID, SDL_GameController*> m_sensorControllers;
  bool m_arrows[4] = {false, false, false, false};  // left, right, up, down
};

}  // namespace zrshell
