#include "EAGLGameView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <iterator>

#include "SGRenderManagerES2.h"
#include "SGRendererSwitch.h"
#include "SoundManagerEntryPoints.h"
#include "ZRApplication.h"
#include "ZRDate.h"
#include "ZRLog.h"
#include "ZROverlay.h"
#include "ZRPropertyList.h"
#include "ZRScreenInfo.h"

namespace zrshell {

const char* const ZRShouldCropGameView = "ZROverscan";
const char* const ZRPreserveAspectRatio = "ZRPreserveAspectRatio";

namespace {

// glViewport or glScissor with a box of whole pixels.
void setBox(void (*set)(GLint, GLint, GLsizei, GLsizei), const ViewportRect& box) {
  set(static_cast<GLint>(box.x), static_cast<GLint>(box.y), static_cast<GLsizei>(box.width),
      static_cast<GLsizei>(box.height));
}

}  // namespace

unsigned UItoZRDeviceOrientation(long long orientation) {
  static const unsigned kCodes[] = {6, 2, 3, 0, 1, 4, 5};
  if (orientation < 0 || orientation > 6) return 0;
  return kCodes[orientation];
}

int ZRtoUIDeviceOrientation(unsigned code) {
  static const int kOrientations[] = {3, 4, 1, 2, 5, 6, 0};
  return code < std::size(kOrientations) ? kOrientations[code] : 0;
}

EAGLGameView::EAGLGameView(std::unique_ptr<GLSurface> surface, ZR_State* state, const zrplatform::PropertyList& info,
                           zrplatform::MainLoop& loop, zrplatform::Application& application)
    : EAGLView(std::move(surface), loop, application), m_state(state) {
  ZRShouldUseGLES2 = true;
  resetTouches();
  m_shouldCropGameView = info.boolean(ZRShouldCropGameView).value_or(false);
  m_maintainAspectRatio = info.boolean(ZRPreserveAspectRatio).value_or(true);
}

EAGLGameView::~EAGLGameView() { setPlaying(false); }

void EAGLGameView::resetTouches() {
  m_touches.clear();
  if (!m_state) return;
  ZR_TouchCancel(m_state);
  ZR_MouseUp(m_state, 0, 0);
}

void EAGLGameView::resetTimebase() { m_currentTime = ZRDate::getTime(); }

double EAGLGameView::advanceTimebase() {
  const double now = ZRDate::getTime();
  const double dt = std::max(0.0, now - m_currentTime);
  m_currentTime = now;
  return dt;
}

void EAGLGameView::play() {
  if (!m_state) return;
  if (m_pauseCount > 0) {
    --m_pauseCount;
    LOGI("Game resumed.  Count:  %d", m_pauseCount);
    if (m_pauseCount > 0) return;
  }
  resetTouches();
  resetTimebase();
  startAnimation();
  if (m_hasPlayedFirstFrame) {
    ZR_Play(m_state);
    setPlaying(true);
  } else {
    playFirstFrame();
  }
  resetTouches();
}

void EAGLGameView::playFirstFrame() {
  setPlaying(true);
  ZR_Play(m_state);
  setupRenderView();
  drawView();
  m_hasPlayedFirstFrame = true;
}

void EAGLGameView::pauseInitiatedBySystem(bool bySystem) {
  ++m_pauseCount;
  LOGI("Game paused by system.  Count:  %d", m_pauseCount);
  if (!m_playing) return;
  setPlaying(false);
  stopAnimation();
  if (bySystem)
    ZR_SystemInitiatedPause(m_state);
  else
    ZR_BehaviorInitiatedPause(m_state);
}

void EAGLGameView::stop() {
  if (!m_playing) return;
  setPlaying(false);
  stopAnimation();
  ZR_Stop(m_state);
  m_hasPlayedFirstFrame = false;
}

void EAGLGameView::setPlaying(bool playing) {
  m_receivesAccelerometer = playing;
  application().setIdleTimerDisabled(playing);
  m_playing = playing;
}

void EAGLGameView::changeToScene(const char* sceneName) {
  ZR_SetShouldChangeToScene(m_state, sceneName);
  if (!m_playing) play();
}

void EAGLGameView::configureContentScaleFactor() { m_contentScaleFactor = zrplatform::mainScreen().scale; }

// A scene load stopped the tick; restarting it first catches the game up on the whole load at once, lets the
// loop run once so the screen can show the end of the load, and only then takes touches again.
void EAGLGameView::startAnimation() {
  if (m_loading && m_state) {
    ZR_Update(m_state, advanceTimebase());
    loop().runNested(0.25);
    setUserInteractionEnabled(true);
    resetTouches();
  }
  EAGLView::startAnimation();
}

void EAGLGameView::drawFrame() {
  // A tick reaching a frame that is under way (through a nested run of the loop) does nothing.
  if (m_frameLock) return;
  m_frameLock = true;
  clearBars();
  const bool gameFrame = m_playing && m_state && animating();
  if (gameFrame) {
    m_loading = false;
    if (m_accelerometerUpdated) {
      m_accelerometerUpdated = false;
      ZR_Accelerated(m_state, m_accelerometer[0], m_accelerometer[1], m_accelerometer[2]);
    }
    ZR_Update(m_state, advanceTimebase());
  }
  drawOverlay(gameFrame);
  m_frameLock = false;
}

void EAGLGameView::setOverlay(zroverlay::Overlay* overlay) {
  m_overlay = overlay;
  m_overlayTime = ZRDate::getTime();
  m_overlayDrawn = false;
  m_keptFrameCurrent = false;
  if (overlay) keepTicking();
}

float EAGLGameView::overlayScale() const {
  const double scale = zrplatform::mainScreen().scale;
  return scale > 0 ? static_cast<float>(scale) : 1.0f;
}

void EAGLGameView::advanceOverlay() {
  const double now = ZRDate::getTime();
  m_overlay->advance(std::max(0.0, now - m_overlayTime));
  m_overlayTime = now;
}

// The game draws nothing: the overlay still moves, and is drawn while it shows something (and once more when it
// has just stopped showing anything, to take it off the screen).
void EAGLGameView::tickWhileStopped() {
  if (!m_overlay) return;
  advanceOverlay();
  if (m_overlay->showsAnything() || m_overlayDrawn) drawView();
}

// The game's frame is kept whenever a later tick may need it back: always in a window (whose back buffer holds
// nothing certain after a swap), otherwise when the overlay draws over it. An off-screen framebuffer that the
// overlay left alone still holds the frame at the first tick without one, which keeps it then.
void EAGLGameView::drawOverlay(bool gameFrame) {
  if (!m_overlay) return;
  const int width = backingWidth();
  const int height = backingHeight();
  const bool windowed = surface().windowed();
  advanceOverlay();
  if (gameFrame) {
    m_keptFrameCurrent = windowed || m_overlay->showsAnything();
    if (m_keptFrameCurrent) m_overlay->keepFrame(width, height);
  } else {
    if (!m_keptFrameCurrent && m_framebufferHoldsGame) {
      m_overlay->keepFrame(width, height);
      m_keptFrameCurrent = true;
    }
    if (!m_keptFrameCurrent || !m_overlay->drawKeptFrame(width, height)) {
      // No game frame yet (or of another size): the overlay over black.
      m_keptFrameCurrent = false;
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
  }
  m_overlay->draw(width, height, overlayScale());
  m_overlayDrawn = m_overlay->showsAnything();
  m_framebufferHoldsGame = gameFrame ? !windowed && !m_overlayDrawn : m_framebufferHoldsGame && !m_overlayDrawn;
}

void EAGLGameView::prepareOpenGL() {
  if (!SGRenderManagerES2_isContextValid()) {
    SGRenderManagerES2_tearDownGL();
    SGRenderManagerES2_setUpGL();
  }
  m_framebufferHoldsGame = false;
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  int32_t gameWidth = 0, gameHeight = 0;
  if (m_state) ZR_GetIntendedDisplaySize(m_state, &gameWidth, &gameHeight);
  m_fit = fitViewport(backingWidth(), backingHeight(), gameWidth, gameHeight, m_shouldCropGameView,
                      m_maintainAspectRatio);
  const ViewportRect& v = m_fit.viewport;
  setBox(glViewport, v);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The engine's clears fill the whole framebuffer, whatever the viewport: with bars, the scissor box keeps
  // them inside the game.
  m_bars = barsOutside(v, backingWidth(), backingHeight());
  if (m_bars.empty()) return;
  glEnable(GL_SCISSOR_TEST);
  setBox(glScissor, v);
}

// A window's back buffer holds nothing certain after a swap, so the bars are made black again before each frame.
void EAGLGameView::clearBars() {
  if (m_bars.empty()) return;
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  for (const ViewportRect& bar : m_bars) {
    setBox(glScissor, bar);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  setBox(glScissor, m_fit.viewport);
}

// Each touch the slots know (`slot` answers its id, 0 for none) is reported at its place in the game.
template <class Slot, class Report>
void EAGLGameView::reportTouches(const std::vector<ViewTouch>& touches, Slot slot, Report report) {
  if (!acceptsTouches()) return;
  for (const ViewTouch& touch : touches) {
    const int id = slot(touch.key);
    if (id) report(id, convertPointFromScaledSpace(touch.x, touch.y));
  }
}

// The overlay sees every touch first, whether or not the game takes touches now (its screens work over a paused
// game); a touch's later phases go where its beginning went.
template <class Route>
std::vector<ViewTouch> EAGLGameView::routeToOverlay(const std::vector<ViewTouch>& touches, Route route) {
  if (!m_overlay) return touches;
  std::vector<ViewTouch> forGame;
  const float scale = overlayScale();
  for (const ViewTouch& touch : touches) {
    const zroverlay::Point point{static_cast<float>(touch.x / scale), static_cast<float>(touch.y / scale)};
    if (!route(touch.key, point)) forGame.push_back(touch);
  }
  return forGame;
}

void EAGLGameView::touchesBegan(const std::vector<ViewTouch>& touches) {
  auto forGame = routeToOverlay(touches, [this](TouchSlots::Key key, zroverlay::Point p) {
    return m_overlay->touchBegan(key, p);
  });
  reportTouches(forGame, [this](TouchSlots::Key key) { return m_touches.began(key); },
                [this](int id, GamePoint p) { ZR_TouchDown(m_state, id, m_touches.count(), p.x, p.y); });
}

void EAGLGameView::touchesMoved(const std::vector<ViewTouch>& touches) {
  auto forGame = routeToOverlay(touches, [this](TouchSlots::Key key, zroverlay::Point p) {
    return m_overlay->touchMoved(key, p);
  });
  reportTouches(forGame, [this](TouchSlots::Key key) { return m_touches.find(key); },
                [this](int id, GamePoint p) { ZR_TouchMoved(m_state, id, p.x, p.y); });
}

void EAGLGameView::touchesEnded(const std::vector<ViewTouch>& touches) {
  auto forGame = routeToOverlay(touches, [this](TouchSlots::Key key, zroverlay::Point p) {
    return m_overlay->touchEnded(key, p);
  });
  reportGameTouchesEnded(forGame);
}

void EAGLGameView::touchesCancelled(const std::vector<ViewTouch>& touches) {
  auto forGame = routeToOverlay(touches, [this](TouchSlots::Key key, zroverlay::Point) {
    return m_overlay->touchCancelled(key);
  });
  reportGameTouchesEnded(forGame);
}

void EAGLGameView::reportGameTouchesEnded(const std::vector<ViewTouch>& touches) {
  reportTouches(touches, [this](TouchSlots::Key key) { return m_touches.ended(key); },
                [this](int id, GamePoint p) { ZR_TouchUp(m_state, id, m_touches.count(), p.x, p.y); });
}

void EAGLGameView::accelerometerDidAccelerate(double x, double y, double z) {
  if (!m_receivesAccelerometer) return;
  // Samples are kept in single precision, as the device delivers them.
  m_accelerometer[0] = static_cast<float>(x);
  m_accelerometer[1] = static_cast<float>(y);
  m_accelerometer[2] = static_cast<float>(z);
  m_accelerometerUpdated = true;
}

void EAGLGameView::beginInterruption() {
  m_soundInterrupted = true;
  pauseInitiatedBySystem(true);
  SoundManager_Suspend(m_state ? SoundManager_FromLuaState(m_state->luaState) : nullptr);
}

void EAGLGameView::endInterruption() {
  SoundManager_Resume(m_state ? SoundManager_FromLuaState(m_state->luaState) : nullptr);
  play();
  m_soundInterrupted = false;
}

}  // namespace zrshell
