// The game's drawing surface and its input: every tick passes the latest accelerometer sample and the time since
// the last frame to the engine, whose scripts draw into the bound framebuffer; the game's display size is fitted
// into the surface, touches are mapped into game units and handed to the scripts, pauses nest, and sound is
// suspended around audio interruptions. With an overlay, every tick draws it after the game's frame (over the
// game's last frame while the game is paused or has not started), and touches reach it before the game.
#pragma once

#include <vector>

#include "EAGLView.h"
#include "ZREngine.h"
#include "ZRTouchSlots.h"
#include "ZRViewportFit.h"

namespace zrplatform {
class PropertyList;
}
namespace zroverlay {
class Overlay;
}

namespace zrshell {

extern const char* const ZRShouldCropGameView;   // "ZROverscan"
extern const char* const ZRPreserveAspectRatio;  // "ZRPreserveAspectRatio"

// A UIKit-numbered orientation (0 unknown, 1 portrait, 2 upside down, 3 landscape right, 4 landscape left, 5 face
// up, 6 face down) as the engine numbers it.
unsigned UItoZRDeviceOrientation(long long orientation);
// The other way: an engine code (0 landscape right, 1 landscape left, 2 portrait, 3 upside down, 4 face up, 5 face
// down, 6 unknown) as the device's UIKit number; 0 (unknown) for any other code.
int ZRtoUIDeviceOrientation(unsigned code);

// One finger at a surface pixel (y grows downwards).
struct ViewTouch {
  TouchSlots::Key key;
  double x, y;
};

class EAGLGameView : public EAGLView {
 public:
  // Sets ZRShouldUseGLES2, resets the touches and reads "ZROverscan" and "ZRPreserveAspectRatio" from `info`.
  EAGLGameView(std::unique_ptr<GLSurface> surface, ZR_State* state, const zrplatform::PropertyList& info,
               zrplatform::MainLoop& loop, zrplatform::Application& application);
  ~EAGLGameView() override;

  void play();
  void pauseInitiatedBySystem(bool bySystem);
  void stop();
  void playFirstFrame();
  void resetTimebase();
  void resetTouches();
  unsigned touchCount() const { return static_cast<unsigned>(m_touches.count()); }
  GamePoint convertPointFromScaledSpace(double x, double y) const { return convertSurfacePoint(m_fit, x, y); }
  void configureContentScaleFactor();
  void changeToScene(const char* sceneName);
  void setPlaying(bool playing);

  void touchesBegan(const std::vector<ViewTouch>& touches);
  void touchesMoved(const std::vector<ViewTouch>& touches);
  void touchesEnded(const std::vector<ViewTouch>& touches);
  void touchesCancelled(const std::vector<ViewTouch>& touches);
  // A sample in g; kept only while the game plays, and only the latest reaches the scripts, at the next frame.
  void accelerometerDidAccelerate(double x, double y, double z);
  void beginInterruption();
  void endInterruption();

  void startAnimation() override;

  // The overlay drawn over the game and handed touches first; the view keeps ticking from now on.
  void setOverlay(zroverlay::Overlay* overlay);
  zroverlay::Overlay* overlay() const { return m_overlay; }

  ZR_State* gameState() const { return m_state; }
  // The engine state was destroyed: the view calls into it no more.
  void forgetGameState() { m_state = nullptr; }
  bool playing() const { return m_playing; }
  bool loading() const { return m_loading; }
  void setLoading(bool loading) { m_loading = loading; }
  bool hasPlayedFirstFrame() const { return m_hasPlayedFirstFrame; }
  int pauseCount() const { return m_pauseCount; }
  bool userInteractionEnabled() const { return m_userInteractionEnabled; }
  void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
  bool shouldCropGameView() const { return m_shouldCropGameView; }
  bool maintainAspectRatio() const { return m_maintainAspectRatio; }
  double contentScaleFactor() const { return m_contentScaleFactor; }
  const ViewportFit& viewportFit() const { return m_fit; }
  bool soundInterrupted() const { return m_soundInterrupted; }

 protected:
  void drawFrame() override;
  void prepareOpenGL() override;
  void tickWhileStopped() override;

 private:
  // The overlay's part of a frame: after a game frame (`gameFrame`), or over the kept last one.
  void drawOverlay(bool gameFrame);
  // The overlay's animations moved by the frame clock's time since they last moved.
  void advanceOverlay();
  float overlayScale() const;
  // Touches the overlay did not take, for the game; `route` hands one to the overlay and says whether it took it.
  template <class Route>
  std::vector<ViewTouch> routeToOverlay(const std::vector<ViewTouch>& touches, Route route);
  void reportGameTouchesEnded(const std::vector<ViewTouch>& touches);
  bool acceptsTouches() const { return m_playing && !m_loading && m_userInteractionEnabled; }
  template <class Slot, class Report>
  void reportTouches(const std::vector<ViewTouch>& touches, Slot slot, Report report);
  void clearBars();
  // Seconds since the last frame's time base, never below zero.
  double advanceTimebase();

  ZR_State* m_state;
  TouchSlots m_touches;
  int m_pauseCount = 0;
  bool m_playing = false;
  bool m_loading = false;
  double m_currentTime = 0;
  bool m_soundInterrupted = false;
  bool m_receivesAccelerometer = false;
  bool m_accelerometerUpdated = false;
  double m_accelerometer[3] = {0, 0, 0};
  bool m_hasPlayedFirstFrame = false;
  bool m_frameLock = false;
  ViewportFit m_fit;
  std::vector<ViewportRect> m_bars;  // of the surface, outside the viewport
  bool m_shouldCropGameView = false;
  bool m_maintainAspectRatio = true;
  bool m_userInteractionEnabled = true;
  double m_contentScaleFactor = 1;
  zroverlay::Overlay* m_overlay = nullptr;
  double m_overlayTime = 0;
  bool m_overlayDrawn = false;       // the last frame showed something of the overlay
  bool m_keptFrameCurrent = false;   // the overlay's kept frame is the game's last frame
  bool m_framebufferHoldsGame = false;  // the framebuffer still holds the game's last frame, and nothing over it
};

}  // namespace zrshell
