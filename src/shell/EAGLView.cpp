#include "EAGLView.h"

#include "ZRApplication.h"
#include "ZRLog.h"

namespace zrshell {

EAGLView::EAGLView(std::unique_ptr<GLSurface> surface, zrplatform::MainLoop& loop,
                   zrplatform::Application& application)
    : m_surface(std::move(surface)), m_loop(loop), m_application(application) {}

EAGLView::~EAGLView() {
  if (m_displayLink) m_loop.removeDisplayLink(m_displayLink);
}

bool EAGLView::isActiveState() const { return m_application.isActive(); }

void EAGLView::startAnimation() {
  if (m_animating) return;
  if (!m_displayLink) m_displayLink = m_loop.addDisplayLink([this] { onAnimationTimer(); });
  m_loop.setDisplayLinkPaused(m_displayLink, false);
  m_animating = true;
}

// Unless the view keeps ticking, the link stops firing too, so the loop can sleep while the view is still.
void EAGLView::stopAnimation() {
  m_animating = false;
  if (m_displayLink && !m_keepsTicking) m_loop.setDisplayLinkPaused(m_displayLink, true);
}

void EAGLView::keepTicking() {
  m_keepsTicking = true;
  if (!m_displayLink) m_displayLink = m_loop.addDisplayLink([this] { onAnimationTimer(); });
  m_loop.setDisplayLinkPaused(m_displayLink, false);
}

// A frame drawn outside the tick (the first, when the game starts from a timer) counts as the tick's own.
void EAGLView::onAnimationTimer() {
  if (m_drawnAtTick == m_loop.ticks()) return;
  if (m_animating)
    drawView();
  else
    tickWhileStopped();
}

void EAGLView::drawView() {
  if (!isActiveState()) return;
  if (m_dirty) {
    setupRenderView();
    return;
  }
  m_surface->makeCurrent();
  m_surface->bindFramebuffer();
  m_drawnAtTick = m_loop.ticks();
  drawFrame();
  if (!isActiveState()) return;
  if (m_willPresent) m_willPresent();
  m_surface->present();
  if (m_didPresent) m_didPresent();
}

void EAGLView::setupRenderView() {
  m_surface->makeCurrent();
  destroyFramebuffer();
  createFramebuffer();
  prepareOpenGL();
  m_dirty = false;
}

bool EAGLView::createFramebuffer() {
  unsigned status = 0;
  if (m_surface->createFramebuffer(&m_backingWidth, &m_backingHeight, &status)) return true;
  LOGI("failed to make complete framebuffer object %x", status);
  return false;
}

void EAGLView::destroyFramebuffer() { m_surface->destroyFramebuffer(); }

}  // namespace zrshell
