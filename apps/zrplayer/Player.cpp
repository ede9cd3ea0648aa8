/*
 * Runs a game bundle: start prepares the save folder, working folder, heap, sound and GL driver,
 * builds the application delegate with a surface factory, and registers the player as the main
 * loop's tick observer; run then drives the loop. Each tick advances the frame counter and applies
 * the replayed events of the frame before. The screenshot is saved before the target frame is
 * presented, at the tick's end if that frame was not drawn, or after the run for the last frame.
 * summary reports frames, rate, surface and how the screenshot went.
 */
#include "Player.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "HeapSettings.h"
#include "Screenshot.h"
#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRClock.h"
#include "ZRDeviceProfile.h"
#include "ZRGLContext.h"
#include "ZRGameViewController.h"
#include "ZRLog.h"
#include "ZROpenAL.h"
#include "ZRPlayerPlugins.h"
#include "ZRSDL.h"
#include "ZRWindowEvents.h"
#include "ZRWindowSurface.h"

namespace zrplayer {

namespace {

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// Falls back to 60 Hz when the window's display or its mode cannot be read, or the mode gives a
// rate of 0.
double displayRefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = zrshell::sdl().SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && zrshell::sdl().SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

}  // namespace

Player::Player(const PlayerOptions& options, const BundleLayout& bundle, EventScript events)
    : m_options(options), m_bundle(bundle), m_events(std::move(events)) {}

// The loop is unhooked before the delegate and window events are destroyed, so it holds no pointer
// to them or to this player afterwards.
Player::~Player() {
  zrplatform::MainLoop& loop = zrplatform::mainLoop();
  loop.setTickObserver(nullptr);
  loop.setEventSource(nullptr);
  m_delegate.reset();
  m_windowEvents.reset();
}

// Null when there is no controller.
ZR_State* Player::state() const { return controller() ? controller()->gameState() : nullptr; }

std::unique_ptr<zrshell::GLSurface> Player::makeSurface(std::string* error) {
  zrplatform::MainLoop& loop = zrplatform::mainLoop();
  const zrplatform::DeviceProfile& device = zrplatform::currentDevice();
  std::string windowError;
  // A window that cannot be made is reported and the run goes on off-screen instead of failing.
  if (!m_options.headless && hasDisplay()) {
    if (auto window = zrshell::WindowSurface::create(device.pixelWidth(), device.pixelHeight(), "zrplayer",
                                                     &windowError)) {
      m_windowed = true;
      zrplatform::clock::useReal();
      loop.useRealDisplay(displayRefreshRate(window->window()));
      return window;
    }
    fprintf(stderr, "zrplayer: %s; drawing off-screen\n", windowError.c_str());
  }
  // Headless, game time, the engine's clock and delayed work all follow the frame steps; a run of no set length
  // keeps to real time.
  zrplatform::clock::useVirtual();
  // The second argument is true only when no --frames count was given.
  loop.useVirtualDisplay(m_options.fps, !m_options.frames);
  return zrshell::createOffscreenSurface(device.pixelWidth(), device.pixelHeight(), error);
}

bool Player::start(std::string* error) {
  // The save folder is named after the bundle identifier, which inspectBundle has checked can name
  // a folder.
  std::string documents = zrplatform::documentsDirectory(m_bundle.identifier);
  std::error_code ec;
  std::filesystem::create_directories(documents, ec);
  if (ec) {
    *error = "cannot create the save folder " + documents + ": " + ec.message();
    return false;
  }
  // The default "./?.lua" search entries must only ever find the game's own files.
  std::filesystem::current_path(m_bundle.path, ec);
  if (ec) {
    *error = "cannot enter the bundle folder " + m_bundle.path + ": " + ec.message();
    return false;
  }
  // Before the GL driver loads: its working memory stays with the process from frame to frame.
  keepFrameMemory();
  zrplatform::setMainBundle(m_bundle.path);
  zrplatform::setCurrentDevice(m_options.device);
  // Sound opens while the GL driver loads; headless, the driver loads while the start goes on up to the first
  // context.
  zrplatform::openOpenALSoon();
  // The same test as makeSurface, so the off-screen driver is loaded exactly when an off-screen
  // surface will be drawn into.
  if (m_options.headless || !hasDisplay()) zrplatform::loadOffscreenDriverSoon();
  zrplatform::sharedApplication().reset();

  zrshell::ZRAppDelegateServices services;
  services.telemetry = &zrshell::ZestrelPlayerAppDelegate::mainBundleTelemetry();
  // makeSurface sets m_windowed, which decides below whether window events are wired in.
  services.makeSurface = [this](std::string* reason) { return makeSurface(reason); };
  services.plugins = zrplugins::playerPluginFactories();
  m_delegate = std::make_unique<zrshell::ZestrelPlayerAppDelegate>(std::move(services));
  if (!m_delegate->applicationDidFinishLaunching(error)) return false;
  zrshell::EAGLGameView* view = controller()->gameView();
  m_surface = &view->surface();
  // A target frame saved here sets m_savedFrame, which keeps tickDidEnd from saving it a second
  // time.
  view->setWillPresentHandler([this] {
    if (m_frame == screenshotTarget()) saveScreenshot(m_frame);
  });
  view->setDidPresentHandler(m_framePresented);
  zrplatform::MainLoop& loop = zrplatform::mainLoop();
  if (m_windowed) {
    // The cast holds because m_windowed is set only when makeSurface returned a WindowSurface.
    m_windowEvents = std::make_unique<zrshell::WindowEvents>(static_cast<zrshell::WindowSurface&>(*m_surface),
                                                             zrplatform::sharedApplication(), loop);
    m_windowEvents->setView(view);
    m_windowEvents->setOverlay(&controller()->overlay());
    loop.setEventSource(m_windowEvents.get());
  }
  loop.setTickObserver(this);
  // The start-up screen comes up with the view; the game loads behind it and starts when both are done.
  m_delegate->makeKeyAndVisible();
  return true;
}

// 0 means no frame is set: an explicit frame wins, else the last frame of a --frames run (--frames
// 120 gives 120), else 0 and run saves the last frame played.
long Player::screenshotTarget() const {
  if (m_options.screenshotFile.empty()) return 0;
  if (m_options.screenshotFrame) return *m_options.screenshotFrame;
  return m_options.frames ? *m_options.frames : 0;
}

void Player::tickWillStart() {
  // The first tick makes m_frame 1 and applies frame 0's events; an event at frame 3 is applied
  // when m_frame becomes 4.
  ++m_frame;
  // An event at frame F comes after frame F was shown, before the next one.
  for (const auto& event : m_events.eventsAt(m_frame - 1)) apply(event);
}

void Player::tickDidEnd() {
  // A frame that was not drawn (paused, inactive, a rebuild) is saved as the framebuffer holds it.
  if (m_frame == screenshotTarget() && m_savedFrame != m_frame && m_screenshotError.empty()) saveScreenshot(m_frame);
  // The run quits once the frame counter reaches the --frames count.
  if (m_options.frames && m_frame >= *m_options.frames) zrplatform::mainLoop().quit();
}

long Player::run(const volatile bool* stop) {
  zrplatform::MainLoop& loop = zrplatform::mainLoop();
  // --frames 0 skips the loop entirely and run returns 0.
  if (!m_options.frames || *m_options.frames > 0) loop.run(stop);
  // Without a set frame to save, the last frame, still in the framebuffer.
  if (!m_options.screenshotFile.empty() && screenshotTarget() == 0 && m_frame > 0) saveScreenshot(m_frame);
  return m_frame;
}

void Player::saveScreenshot(long frame) {
  if (!m_surface || m_options.screenshotFile.empty()) return;
  // The read needs the surface's context current and its framebuffer bound, whatever the last draw
  // left bound.
  m_surface->makeCurrent();
  m_surface->bindFramebuffer();
  // m_savedFrame changes only on success; a failure leaves its reason in m_screenshotError for
  // summary.
  if (writePNG(m_options.screenshotFile, m_surface->pixelWidth(), m_surface->pixelHeight(), m_surface->readPixels(),
               &m_screenshotError))
    m_savedFrame = frame;
}

void Player::apply(const ReplayEvent& event) {
  using Kind = ReplayEvent::Kind;
  zrshell::EAGLGameView* view = controller()->gameView();
  zrplatform::Application& application = zrplatform::sharedApplication();
  // Built for every event, but only the three touch kinds use it.
  const zrshell::ViewTouch touch{event.touchId, event.x, event.y};
  switch (event.kind) {
    case Kind::TouchDown: view->touchesBegan({touch}); break;
    case Kind::TouchMove: view->touchesMoved({touch}); break;
    case Kind::TouchUp: view->touchesEnded({touch}); break;
    // Both the overlay's touches and the view's are cleared.
    case Kind::TouchCancel:
      controller()->overlay().cancelTouches();
      view->resetTouches();
      break;
    case Kind::Accel: view->accelerometerDidAccelerate(event.x, event.y, event.z); break;
    case Kind::SystemPause: controller()->pauseInitiatedBySystem(true); break;
    case Kind::BehaviorPause: controller()->pauseInitiatedBySystem(false); break;
    case Kind::Play: controller()->play(); break;
    // The device turns; the controller rotates the game if it supports the new orientation.
    case Kind::Orientation: zrplatform::setDeviceOrientation(zrshell::ZRtoUIDeviceOrientation(event.orientation)); break;
    case Kind::External: {
      // The C strings point into event.values, which outlives the call.
      std::vector<const char*> values;
      for (const auto& value : event.values) values.push_back(value.c_str());
      ZR_RaiseExternalEvent(state(), event.name.c_str(), values.data(), static_cast<int32_t>(values.size()));
      break;
    }
    case Kind::FocusLost: application.resignActive(); break;
    case Kind::FocusGained: application.becomeActive(); break;
    case Kind::Background: application.enterBackground(); break;
    case Kind::Foreground: application.enterForeground(); break;
    case Kind::MemoryWarning: application.receiveMemoryWarning(); break;
    case Kind::InterruptionBegin: view->beginInterruption(); break;
    case Kind::InterruptionEnd: view->endInterruption(); break;
    case Kind::Press:
      if (!controller()->overlay().pressControl(event.name))
        LOGI("zrplayer: press: no control titled \"%s\" is shown", event.name.c_str());
      break;
    case Kind::Text:
      if (!controller()->overlay().insertText(event.name)) LOGI("zrplayer: text: no text box is taking the typing");
      break;
    case Kind::Key:
      if (!controller()->overlay().pressKey(event.key)) LOGI("zrplayer: key: no text box is taking the typing");
      break;
    // A window is resized through SDL and its own resize event does the rest; off-screen, the view
    // is told of the new size only when the surface was resized.
    case Kind::Resize:
      if (m_windowed) {
        // The window's own resize event follows, as when a user drags its border.
        zrshell::sdl().SDL_SetWindowSize(static_cast<zrshell::WindowSurface*>(m_surface)->window(), event.width, event.height);
      } else if (zrshell::resizeOffscreenSurface(*m_surface, event.width, event.height)) {
        zrshell::handleSurfaceResize(*view, event.width, event.height);
      }
      break;
  }
}

std::string Player::summary(long frames) const {
  char played[128];
  // The rate comes from the loop's tick interval: an interval of 1/60 second prints 60 fps.
  snprintf(played, sizeof played, "played %ld frames%s at %.0f fps", frames, m_windowed ? "" : " headless",
           1.0 / zrplatform::mainLoop().tickInterval());
  std::string line = std::string("zrplayer: ") + played;
  if (!m_surface) return line;
  line += " into " + m_surface->description();
  // Outcomes in order: no file asked for, a failed write, then a target frame never reached
  // (m_savedFrame still 0), so --frames 10 with a screenshot frame of 20 reports it never played.
  if (m_options.screenshotFile.empty()) return line + "; no frame was saved (--screenshot FILE saves one)";
  if (!m_screenshotError.empty()) return line + "; no frame was saved";
  if (m_savedFrame == 0) return line + "; no frame was saved: the frame asked for was never played";
  return line + "; frame " + std::to_string(m_savedFrame) + " was written to " + m_options.screenshotFile;
}

}  // namespace zrplayer
