// The window's events as the shell's input: focus lost and gained resign and restore the application's active
// state, minimise and restore send it to the background and back, closing the window terminates, SDL's
// low-memory event is a memory warning, a resize rebuilds the game view (a resize to the other shape turns the
// device, ZRWindowOrientation.h), R turns a device held in a landscape to the other one, the left mouse button is
// one finger and touch-screen fingers are fingers, and the accelerometer comes from a game controller's sensor, or
// else from the arrow keys, which tilt the device by up to one g. While a text
// box of the overlay has the keyboard focus, the keyboard types into it instead: SDL's text input (composed by the
// desktop's input method, so dead keys and compositions arrive as UTF-8), the editing keys (backspace, left,
// right, return, escape) and pastes from the clipboard (ctrl+V, shift+insert).
#pragma once

#include <SDL.h>

#include <map>

#include "ZRMainLoop.h"

namespace zrplatform {
class Application;
}

namespace zroverlay {
class Overlay;
}

namespace zrshell {

class EAGLGameView;
class WindowSurface;

// The surface under `view` is now width × height pixels: the next tick rebuilds it, and a change between wider
// and taller than high turns the device between landscape and portrait, to one the game supports where it can.
void handleSurfaceResize(EAGLGameView& view, int width, int height);

class WindowEvents : public zrplatform::EventSource {
 public:
  WindowEvents(WindowSurface& surface, zrplatform::Application& application, zrplatform::MainLoop& loop);
  ~WindowEvents() override;
  WindowEvents(const WindowEvents&) = delete;
  WindowEvents& operator=(const WindowEvents&) = delete;

  // The view the input goes to; null drops it.
  void setView(EAGLGameView* view) { m_view = view; }
  // The overlay whose focused text box takes the keyboard; null: none.
  void setOverlay(zroverlay::Overlay* overlay) { m_overlay = overlay; }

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
  // True when the key was the turn key.
  bool handleTurnKey(const SDL_KeyboardEvent& event);
  // True when the key went to the focused text box.
  bool handleEditingKey(const SDL_KeyboardEvent& event);
  // Starts SDL's text input while a text box has the focus, and stops it otherwise.
  void followKeyboardFocus();
  void handleController(const SDL_Event& event);
  void sendArrowTilt();

  WindowSurface& m_surface;
  zrplatform::Application& m_application;
  zrplatform::MainLoop& m_loop;
  EAGLGameView* m_view = nullptr;
  zroverlay::Overlay* m_overlay = nullptr;
  bool m_textInput = true;  // SDL starts with text input on
  Uint32 m_wakeEvent = 0;
  bool m_controllersTried = false;
  bool m_controllers = false;
  std::map<SDL_JoystickID, SDL_GameController*> m_sensorControllers;
  bool m_arrows[4] = {false, false, false, false};  // left, right, up, down
};

}  // namespace zrshell
