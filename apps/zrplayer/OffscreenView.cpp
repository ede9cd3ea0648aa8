// The headless view: an off-screen OpenGL ES 2.0 framebuffer (EGL, no display needed).
#include <GLES2/gl2.h>

#include "GameView.h"
#include "ZRGLContext.h"

namespace zrplayer {

namespace {

class OffscreenView : public GameView {
 public:
  explicit OffscreenView(std::unique_ptr<zrplatform::ZRGLContext> context)
      : GameView(context->width(), context->height()), m_context(std::move(context)) {
    prepareOpenGL();
  }

  void beginFrame() override { m_context->makeCurrent(); }
  // Nothing is shown, but the frame is finished as a swap would finish it: a software driver otherwise queues
  // frame after frame of draws (and their uploaded vertices) until something reads the pixels.
  void endFrame() override { glFinish(); }
  std::string description() const override {
    return "an off-screen " + std::to_string(width()) + "x" + std::to_string(height()) +
           " OpenGL ES 2.0 framebuffer";
  }

 private:
  std::unique_ptr<zrplatform::ZRGLContext> m_context;
};

}  // namespace

std::unique_ptr<GameView> createOffscreenView(int width, int height, std::string* error) {
  auto context = zrplatform::ZRGLContext::create(2, width, height, error);
  if (!context) return nullptr;
  return std::make_unique<OffscreenView>(std::move(context));
}

}  // namespace zrplayer
