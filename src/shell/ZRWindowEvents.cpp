/*
 * Turns SDL's event queue into the player's events. Each pump, dispatchPending or waitAndDispatch
 * with a timeout, first opens game controllers once and matches SDL's text input to the overlay's
 * keyboard focus. handle then routes every event by type to the application (quit, focus,
 * background, memory), the game view (the left mouse button as one finger, touches, arrow keys or
 * a controller's accelerometer as tilt) or the overlay (text and editing keys). The view and
 * overlay pointers are checked for null on each use. handleSurfaceResize derives the device
 * orientation from the window's shape.
 */
#include "ZRWindowEvents.h"

#include <cmath>

#include "EAGLGameView.h"
#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRDeviceProfile.h"
#include "ZROrientationSupport.h"
#include "ZROverlay.h"
#include "ZRSDL.h"
#include "ZRWindowOrientation.h"
#include "ZRWindowSurface.h"

namespace zrshell {

namespace {

// Converts the controller's m/s² into g.
constexpr double kStandardGravity = 9.80665;

}  // namespace

void handleSurfaceResize(EAGLGameView& view, int width, int height) {
  view.setDirty(true);
  // A square or empty surface cannot tell portrait from landscape, so the orientation is left as
  // it is; the view is still marked dirty.
  if (width <= 0 || height <= 0 || width == height) return;
  zrplatform::setDeviceOrientation(orientationForWindowShape(width > height, zrplatform::currentDevice().orientation,
                                                             ZROrientationSupport::fromInfo(zrplatform::mainBundleInfo())));
}

WindowEvents::WindowEvents(WindowSurface& surface, zrplatform::Application& application, zrplatform::MainLoop& loop)
    : m_surface(surface), m_application(application), m_loop(loop), m_wakeEvent(sdl().SDL_RegisterEvents(1)) {
  // The idle timer's disabling maps onto the desktop screen saver; the destructor removes the
  // handler again.
  m_application.setIdleTimerHandler([](bool disabled) {
    if (disabled)
      sdl().SDL_DisableScreenSaver();
    else
      sdl().SDL_EnableScreenSaver();
  });
}

WindowEvents::~WindowEvents() {
  m_application.setIdleTimerHandler(nullptr);
  for (auto& [id, controller] : m_sensorControllers) sdl().SDL_GameControllerClose(controller);
  // The subsystem is quit only when openControllers managed to start it.
  if (m_controllers) sdl().SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void WindowEvents::wake() {
  SDL_Event event{};
  // handle ignores this type, so its only effect is to end SDL_WaitEventTimeout early.
  event.type = m_wakeEvent;
  sdl().SDL_PushEvent(&event);
}

// Opening SDL's game controllers scans the input devices, which takes tens of milliseconds: it waits for the
// loop's first look at the events, after the game's first frame is up.
void WindowEvents::openControllers() {
  // The tried flag keeps a failed start from being retried on every pump.
  if (m_controllersTried) return;
  m_controllersTried = true;
  m_controllers = sdl().SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void WindowEvents::followKeyboardFocus() {
  const bool focused = m_overlay && m_overlay->keyboardFocus();
  // SDL's text input is switched only when the focus changes.
  if (focused == m_textInput) return;
  m_textInput = focused;
  if (focused)
    sdl().SDL_StartTextInput();
  else
    sdl().SDL_StopTextInput();
}

size_t WindowEvents::dispatchPending() {
  openControllers();
  followKeyboardFocus();
  size_t handled = 0;
  SDL_Event event;
  while (sdl().SDL_PollEvent(&event)) {
    handle(event);
    ++handled;
  }
  return handled;
}

size_t WindowEvents::waitAndDispatch(double seconds) {
  openControllers();
  followKeyboardFocus();
  SDL_Event event;
  // The timeout is rounded up to whole milliseconds, so 0.0101 s waits 11 ms. A timeout returns 0;
  // otherwise the first event and whatever followed it are counted.
  if (!sdl().SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(seconds * 1000)))) return 0;
  handle(event);
  return 1 + dispatchPending();
}

void WindowEvents::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      m_application.terminate();
      m_loop.quit();
      break;
    case SDL_APP_LOWMEMORY:
      m_application.receiveMemoryWarning();
      break;
    case SDL_WINDOWEVENT:
      // Events for any other SDL window are ignored.
      if (event.window.windowID == sdl().SDL_GetWindowID(m_surface.window())) handleWindowEvent(event.window);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
      handleMouse(event);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      handleFinger(event.tfinger);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A key goes first to the overlay's editing, then to R's turning, then to the arrows' tilt;
      // the first handler that returns true stops it.
      if (!handleEditingKey(event.key) && !handleTurnKey(event.key)) handleArrowKey(event.key);
      break;
    case SDL_TEXTINPUT:
      if (m_overlay) m_overlay->insertText(event.text.text);
      break;
    case SDL_TEXTEDITING:
      if (m_overlay) m_overlay->setMarkedText(event.edit.text);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERSENSORUPDATE:
      handleController(event);
      break;
    default:
      break;
  }
}

void WindowEvents::handleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      m_application.resignActive();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      m_application.becomeActive();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      m_application.enterBackground();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      m_application.enterForeground();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (m_view) handleSurfaceResize(*m_view, m_surface.pixelWidth(), m_surface.pixelHeight());
      break;
    case SDL_WINDOWEVENT_CLOSE:
      m_application.terminate();
      m_loop.quit();
      break;
    default:
      break;
  }
}

void WindowEvents::handleMouse(const SDL_Event& event) {
  if (!m_view) return;
  // Touch screens also send mouse events of their own; their fingers arrive as fingers.
  const Uint32 which = event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which;
  // SDL_TOUCH_MOUSEID marks those synthesised events.
  if (which == SDL_TOUCH_MOUSEID) return;
  double x = 0, y = 0;
  if (event.type == SDL_MOUSEMOTION) {
    // Motion counts only while the left button is held, as a dragging finger does.
    if (!(event.motion.state & SDL_BUTTON_LMASK)) return;
    m_surface.toPixels(event.motion.x, event.motion.y, &x, &y);
    m_view->touchesMoved({{kMouseFinger, x, y}});
    return;
  }
  if (event.button.button != SDL_BUTTON_LEFT) return;
  m_surface.toPixels(event.button.x, event.button.y, &x, &y);
  if (event.type == SDL_MOUSEBUTTONDOWN)
    m_view->touchesBegan({{kMouseFinger, x, y}});
  else
    m_view->touchesEnded({{kMouseFinger, x, y}});
}

void WindowEvents::handleFinger(const SDL_TouchFingerEvent& event) {
  if (!m_view) return;
  // Finger ids are unique within their device; the device goes in the upper half of the key.
  const int64_t key = static_cast<int64_t>((static_cast<uint64_t>(event.touchId) << 32) ^
                                           static_cast<uint64_t>(event.fingerId)) & INT64_MAX;
  // Example: touch device 3 with finger 7 gives the key 0x300000007, and the sign bit is masked
  // off so keys stay non-negative. SDL's normalised 0–1 position is scaled to surface pixels.
  const ViewTouch touch{key, event.x * m_surface.pixelWidth(), event.y * m_surface.pixelHeight()};
  if (event.type == SDL_FINGERDOWN)
    m_view->touchesBegan({touch});
  else if (event.type == SDL_FINGERMOTION)
    m_view->touchesMoved({touch});
  else
    m_view->touchesEnded({touch});
}

bool WindowEvents::handleEditingKey(const SDL_KeyboardEvent& event) {
  if (!m_overlay || !m_overlay->keyboardFocus()) return false;
  if (event.type != SDL_KEYDOWN) return false;  // releases still end the arrows' tilt
  const SDL_Keycode key = event.keysym.sym;
  const Uint16 mod = event.keysym.mod;
  // Ctrl+V and Shift+Insert paste the clipboard, and SDL's copy of the text is freed with
  // SDL_free.
  if ((key == SDLK_v && (mod & KMOD_CTRL)) || (key == SDLK_INSERT && (mod & KMOD_SHIFT))) {
    if (char* pasted = sdl().SDL_GetClipboardText()) {
      m_overlay->insertText(pasted);
      sdl().SDL_free(pasted);
    }
    return true;
  }
  switch (key) {
    case SDLK_BACKSPACE: m_overlay->pressKey(zroverlay::EditKey::Backspace); break;
    case SDLK_LEFT: m_overlay->pressKey(zroverlay::EditKey::Left); break;
    case SDLK_RIGHT: m_overlay->pressKey(zroverlay::EditKey::Right); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: m_overlay->pressKey(zroverlay::EditKey::Return); break;
    case SDLK_ESCAPE: m_overlay->pressKey(zroverlay::EditKey::Escape); break;
    default: break;  // typed keys arrive as text input
  }
  // Every key press is taken while the overlay has focus, so typing R or an arrow neither turns
  // the device nor tilts it.
  return true;
}

// R turns a device held in a landscape to the other one, as a window's shape cannot tell them apart.
bool WindowEvents::handleTurnKey(const SDL_KeyboardEvent& event) {
  if (event.keysym.sym != SDLK_r) return false;
  // Only a first press turns the device, and only in a landscape window; a release of R is
  // swallowed too.
  if (event.type == SDL_KEYDOWN && !event.repeat && m_surface.pixelWidth() > m_surface.pixelHeight())
    zrplatform::setDeviceOrientation(otherLandscape(zrplatform::currentDevice().orientation));
  return true;
}

void WindowEvents::handleArrowKey(const SDL_KeyboardEvent& event) {
  // While a controller with an accelerometer is attached, its readings drive the tilt and the
  // arrows do nothing.
  if (event.repeat || !m_sensorControllers.empty()) return;
  int index = -1;
  switch (event.keysym.sym) {
    case SDLK_LEFT: index = 0; break;
    case SDLK_RIGHT: index = 1; break;
    case SDLK_UP: index = 2; break;
    case SDLK_DOWN: index = 3; break;
    default: return;
  }
  // Left and right held together cancel to 0 on that axis.
  m_arrows[index] = event.type == SDL_KEYDOWN;
  sendArrowTilt();
}

// The device tilts towards the arrows held: gravity leans that way by up to one g, the rest stays on the screen's
// axis, as for a device lying face up.
void WindowEvents::sendArrowTilt() {
  if (!m_view) return;
  double x = (m_arrows[1] ? 1.0 : 0.0) - (m_arrows[0] ? 1.0 : 0.0);
  double y = (m_arrows[2] ? 1.0 : 0.0) - (m_arrows[3] ? 1.0 : 0.0);
  const double length = std::hypot(x, y);
  // Example: left and up give (-1, 1) with length √2, which is scaled to about (-0.71, 0.71) with
  // z 0; no arrow gives (0, 0, -1), flat and face up.
  if (length > 1) {
    x /= length;
    y /= length;
  }
  // The max guards against a slightly negative remainder from rounding.
  m_view->accelerometerDidAccelerate(x, y, -std::sqrt(std::max(0.0, 1.0 - x * x - y * y)));
}

void WindowEvents::handleController(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    // For an added device SDL's which is a device index, and for a removed one it is the joystick
    // instance id, so the map is keyed by instance id.
    SDL_GameController* controller = sdl().SDL_GameControllerOpen(event.cdevice.which);
    if (!controller) return;
    if (sdl().SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL) &&
        sdl().SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE) == 0) {
      m_sensorControllers[sdl().SDL_JoystickInstanceID(sdl().SDL_GameControllerGetJoystick(controller))] = controller;
    } else {
      // Controllers without a working accelerometer are not kept.
      sdl().SDL_GameControllerClose(controller);
    }
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    auto found = m_sensorControllers.find(event.cdevice.which);
    // Removals of controllers that were never kept are ignored.
    if (found == m_sensorControllers.end()) return;
    sdl().SDL_GameControllerClose(found->second);
    m_sensorControllers.erase(found);
  } else if (event.csensor.sensor == SDL_SENSOR_ACCEL && m_view) {
    // The sensor gives the force holding it up, in m/s²; the device's accelerometer gives gravity, in g.
    const float* data = event.csensor.data;
    // Example: 9.80665 m/s² along an axis gives -1 g on that axis.
    m_view->accelerometerDidAccelerate(-data[0] / kStandardGravity, -data[1] / kStandardGravity,
                                       -data[2] / kStandardGravity);
  }
}

}  // namespace zrshell
