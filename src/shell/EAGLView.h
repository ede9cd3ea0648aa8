// A general OpenGL ES view: a surface with its framebuffer, a tick from the main loop's display, and a dirty mark
// that makes the next tick rebuild the framebuffer instead of drawing.
#pragma once

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

#include "ZRGLSurface.h"
#include "ZRMainLoop.h"

namespace zrplatform {
class Application;
}

namespace zrshell {

class EAGLView {
 public:
  EAGLView(std::unique_ptr<GLSurface> surface, zrplatform::MainLoop& loop, zrplatform::Application& application);
  virtual ~EAGLView();
  EAGLView(const EAGLView&) = delete;
  EAGLView& operator=(const EAGLView&) = delete;

  // One tick: nothing while the application is inactive; a rebuild (and nothing drawn) while dirty; otherwise
  // the frame, then the present.
  void drawView();
  void setupRenderView();
  bool createFramebuffer();
  void destroyFramebuffer();
  virtual void startAnimation();
  virtual void stopAnimation();
  bool isActiveState() const;
  // From now on the tick keeps firing while the view does not animate, reaching tickWhileStopped() (which may
  // draw: the overlay over a paused game, or before the game's first frame).
  void keepTicking();

  bool animating() const { return m_animating; }
  bool dirty() const { return m_dirty; }
  void setDirty(bool dirty) { m_dirty = dirty; }
  int animationFrameInterval() const { return 1; }
  int backingWidth() const { return m_backingWidth; }
  int backingHeight() const { return m_backingHeight; }
  // Called with each frame drawn, just before it is shown (a window's frame cannot be read once swapped).
  void setWillPresentHandler(std::function<void()> handler) { m_willPresent = std::move(handler); }
  // Called with each frame once it is presented (off-screen: once it is handed to the driver, which may still be
  // drawing it; the frame before it is drawn).
  void setDidPresentHandler(std::function<void()> handler) { m_didPresent = std::move(handler); }
  GLSurface& surface() { return *m_surface; }
  const GLSurface& surface() const { return *m_surface; }

 protected:
  // Hooks: the frame, called with the framebuffer bound; the GL state after each rebuild.
  virtual void drawFrame() {}
  virtual void prepareOpenGL() {}
  // A tick that came while the view does not animate (only once it keeps ticking).
  virtual void tickWhileStopped() {}
  zrplatform::MainLoop& loop() { return m_loop; }
  zrplatform::Application& application() { return m_application; }

 private:
  void onAnimationTimer();

  std::unique_ptr<GLSurface> m_surface;
  zrplatform::MainLoop& m_loop;
  zrplatform::Application& m_application;
  zrplatform::MainLoop::Id m_displayLink = 0;
  std::function<void()> m_willPresent;
  std::function<void()> m_didPresent;
  int m_backingWidth = 0;
  int m_backingHeight = 0;
  bool m_animating = false;
  bool m_keepsTicking = false;
  std::optional<uint64_t> m_drawnAtTick;  // the loop's tick count when a frame was last drawn
  bool m_dirty = true;
};

}  // namespace zrshell
