/*
 * Gives every surface a read-back of the bound framebuffer and supplies the off-screen kind. The
 * off-screen surface wraps an ES 2.0 context and keeps a wanted size of its own.
 * resizeOffscreenSurface changes that size, and the next createFramebuffer applies it to the
 * context before reporting the size and completeness. pixelWidth and pixelHeight report the wanted
 * size, so they can differ from the context's own size until that rebuild.
 */
#include "ZRGLSurface.h"

#include <GLES2/gl2.h>

#include "ZRGLContext.h"

namespace zrshell {

std::vector<uint8_t> GLSurface::readPixels() const {
  // A size of zero or less counts as 0, so the buffer is empty and GL is never called. A 640 x 960
  // surface gives 640 * 960 * 4 = 2457600 bytes.
  const int width = pixelWidth() > 0 ? pixelWidth() : 0, height = pixelHeight() > 0 ? pixelHeight() : 0;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (pixels.empty()) return pixels;
  // Alignment 1 keeps GL writing rows back to back, in the layout the buffer size above assumes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

namespace {

class OffscreenSurface : public GLSurface {
 public:
  explicit OffscreenSurface(std::unique_ptr<zrplatform::ZRGLContext> context)
      : m_context(std::move(context)), m_width(m_context->width()), m_height(m_context->height()) {}

  bool makeCurrent() override { return m_context->makeCurrent(); }
  bool createFramebuffer(int* width, int* height, unsigned* status) override {
    // A size set through setSize takes effect here, and the context is resized only when it
    // differs. The context is then made current before the status check, since
    // glCheckFramebufferStatus reports on the current context's bound framebuffer.
    if (m_context->width() != m_width || m_context->height() != m_height) m_context->resize(m_width, m_height);
    m_context->makeCurrent();
    *width = m_context->width();
    *height = m_context->height();
    *status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    return *status == GL_FRAMEBUFFER_COMPLETE;
  }
  void bindFramebuffer() override { m_context->makeCurrent(); }
  // Nothing is shown, but the frame ends as a swap would end it: the driver draws it while the next one is computed,
  // and draws never pile up frame after frame behind the caller.
  void present() override { m_context->presentFrame(); }
  std::string description() const override {
    return "an off-screen " + std::to_string(m_context->width()) + "x" + std::to_string(m_context->height()) +
           " OpenGL ES 2.0 framebuffer";
  }
  bool windowed() const override { return false; }
  int pixelWidth() const override { return m_width; }
  int pixelHeight() const override { return m_height; }

  void setSize(int width, int height) {
    m_width = width;
    m_height = height;
  }

 private:
  std::unique_ptr<zrplatform::ZRGLContext> m_context;
  int m_width;
  int m_height;
};

}  // namespace

std::unique_ptr<GLSurface> createOffscreenSurface(int width, int height, std::string* error) {
  auto context = zrplatform::ZRGLContext::create(2, width, height, error);
  if (!context) return nullptr;
  return std::make_unique<OffscreenSurface>(std::move(context));
}

bool resizeOffscreenSurface(GLSurface& surface, int width, int height) {
  // Only the off-screen kind has a size to set. A window or any other surface, or a size below 1 x
  // 1, gets false and stays as it was.
  auto* offscreen = dynamic_cast<OffscreenSurface*>(&surface);
  if (!offscreen || width < 1 || height < 1) return false;
  offscreen->setSize(width, height);
  return true;
}

}  // namespace zrshell
