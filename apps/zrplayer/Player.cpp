#include "Player.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "Screenshot.h"
#include "TelemetryLifecycle.h"
#include "ZRBundle.h"
#include "ZRClock.h"
#include "ZRMainQueue.h"
#include "ZRScreenInfo.h"

namespace zrplayer {

Player::Player(const PlayerOptions& options, const BundleLayout& bundle, EventScript events)
    : m_options(options), m_bundle(bundle), m_events(std::move(events)) {}

Player::~Player() {
  if (m_state) {
    zrtelemetry::TelemetryLifecycle& telemetry = zrtelemetry::TelemetryLifecycle::forMainBundle(profileKind());
    telemetry.terminating();
    telemetry.finishSending(kTelemetrySendSeconds);
    ZR_DestroyState(m_state);
  }
}

// Until the shell reads the bundle's provisioning profile, one that is present counts as unreadable.
zrtelemetry::ProfileKind Player::profileKind() const {
  std::error_code ec;
  const bool present = std::filesystem::exists(m_bundle.path + "/embedded.mobileprovision", ec);
  return present ? zrtelemetry::ProfileKind::Development : zrtelemetry::ProfileKind::None;
}

bool Player::start(std::string* error) {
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
  zrplatform::setMainBundle(m_bundle.path);
  // Game time, the engine's clock and delayed work all follow the frame steps.
  zrplatform::clock::useVirtual();
  zrtelemetry::TelemetryLifecycle::forMainBundle(profileKind()).launched();

  m_state = ZR_NewState();
  if (!m_state) {
    *error = "could not create the engine state";
    return false;
  }
  std::string saveDir = documents + "/";
  ZR_Init(m_state, m_bundle.path.c_str(), saveDir.c_str());
  // As the shell does: the game view exists once the engine is initialised, before the game is loaded.
  createView();
  ZR_LoadGame(m_state, m_bundle.projectPath.c_str());
  ZR_LoadInitialScene(m_state);
  int32_t width = 0, height = 0;
  ZR_GetIntendedDisplaySize(m_state, &width, &height);
  ZR_SetScreenSize(m_state, width, height);
  ZR_Play(m_state);
  return true;
}

void Player::createView() {
  const zrplatform::ZRScreenInfo& screen = zrplatform::mainScreen();
  const int width = static_cast<int>(screen.width * screen.scale);
  const int height = static_cast<int>(screen.height * screen.scale);
  m_view = createGameView(!m_options.headless, width, height, &m_viewError);
  if (!m_view) fprintf(stderr, "zrplayer: no OpenGL ES 2.0 context (%s); the game plays undrawn\n", m_viewError.c_str());
}

void Player::saveScreenshot(long frame) {
  if (!m_view || m_options.screenshotFile.empty()) return;
  if (writePNG(m_options.screenshotFile, m_view->width(), m_view->height(), m_view->readPixels(), &m_screenshotError))
    m_savedFrame = frame;
}

std::string Player::summary(long frames) const {
  char played[96];
  const bool windowed = m_view && m_view->description().find("window") != std::string::npos;
  snprintf(played, sizeof played, "played %ld frames%s at %.0f fps", frames, windowed ? "" : " headless",
           m_options.fps);
  std::string line = std::string("zrplayer: ") + played;
  if (!m_view) return line + "; nothing was drawn (" + m_viewError + ")";
  line += " into " + m_view->description();
  if (m_options.screenshotFile.empty()) return line + "; no frame was saved (--screenshot FILE saves one)";
  if (!m_screenshotError.empty()) return line + "; no frame was saved";
  if (m_savedFrame == 0) return line + "; no frame was saved: the frame asked for was never played";
  return line + "; frame " + std::to_string(m_savedFrame) + " was written to " + m_options.screenshotFile;
}

void Player::pause(bool bySystem) {
  if (m_pauseCount++ > 0) return;
  if (bySystem)
    ZR_SystemInitiatedPause(m_state);
  else
    ZR_BehaviorInitiatedPause(m_state);
}

void Player::play() {
  if (m_pauseCount > 1) {
    --m_pauseCount;
    return;
  }
  m_pauseCount = 0;
  ZR_Play(m_state);
}

void Player::apply(const ReplayEvent& event) {
  using Kind = ReplayEvent::Kind;
  switch (event.kind) {
    case Kind::TouchDown:
      m_touches.insert(event.touchId);
      ZR_TouchDown(m_state, event.touchId, static_cast<int64_t>(m_touches.size()), event.x, event.y);
      break;
    case Kind::TouchMove:
      ZR_TouchMoved(m_state, event.touchId, event.x, event.y);
      break;
    case Kind::TouchUp:
      m_touches.erase(event.touchId);
      ZR_TouchUp(m_state, event.touchId, static_cast<int64_t>(m_touches.size()), event.x, event.y);
      break;
    case Kind::TouchCancel:
      m_touches.clear();
      ZR_TouchCancel(m_state);
      ZR_MouseUp(m_state, 0, 0);
      break;
    case Kind::Accel:
      ZR_Accelerated(m_state, event.x, event.y, event.z);
      break;
    case Kind::SystemPause:
      pause(true);
      break;
    case Kind::BehaviorPause:
      pause(false);
      break;
    case Kind::Play:
      play();
      break;
    case Kind::Orientation:
      ZR_SetDeviceOrientation(m_state, event.orientation, 1);
      break;
    case Kind::External: {
      std::vector<const char*> values;
      for (const auto& value : event.values) values.push_back(value.c_str());
      ZR_RaiseExternalEvent(m_state, event.name.c_str(), values.data(), static_cast<int32_t>(values.size()));
      break;
    }
  }
}

long Player::run(const volatile bool* stop) {
  const double step = 1.0 / m_options.fps;
  const auto realStep = std::chrono::duration<double>(step);
  auto next = std::chrono::steady_clock::now();
  long frame = 0;
  for (; !*stop && (!m_options.frames || frame < *m_options.frames); ++frame) {
    if (m_view && !m_view->pollOpen()) break;
    zrplatform::clock::advance(step);
    // Work posted since the last frame (HTTP answers, music reports, ...) runs between frames.
    zrplatform::mainQueue().drain();
    for (const auto& event : m_events.eventsAt(frame)) apply(event);
    // The scripts draw into the view's framebuffer during their update.
    if (m_view) m_view->beginFrame();
    if (m_pauseCount == 0) ZR_Update(m_state, step);
    if (m_options.screenshotFrame == frame + 1) saveScreenshot(frame + 1);
    if (m_view) m_view->endFrame();
    // An open-ended run keeps to real time; a counted one runs as fast as it can.
    if (!m_options.frames) {
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(realStep);
      std::this_thread::sleep_until(next);
    }
  }
  // By default the last frame, still in the framebuffer.
  if (!m_options.screenshotFrame && frame > 0) saveScreenshot(frame);
  return frame;
}

}  // namespace zrplayer
