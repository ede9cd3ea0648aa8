// The off-screen surface ends a frame as a swap does: the driver draws it while the caller goes on to the next,
// never more than one frame behind, and pixels read back are the finished frame's.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "ZRGLSurface.h"

namespace {

constexpr int kSize = 512;

// Full-screen quads of red 1/255, added to what is drawn: `count` of them add `count` to each pixel's red.
class AddingQuads {
 public:
  AddingQuads() {
    m_program = glCreateProgram();
    attach(GL_VERTEX_SHADER, "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }");
    attach(GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0 / 255.0, 0.0, 0.0, 0.0); }");
    glBindAttribLocation(m_program, 0, "p");
    glLinkProgram(m_program);
  }
  ~AddingQuads() { glDeleteProgram(m_program); }
  AddingQuads(const AddingQuads&) = delete;
  AddingQuads& operator=(const AddingQuads&) = delete;

  void draw(int count) const {
    static const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glUseProgram(m_program);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glEnableVertexAttribArray(0);
    for (int i = 0; i < count; ++i) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }

 private:
  void attach(GLenum kind, const char* source) const {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(m_program, shader);
    glDeleteShader(shader);
  }
  GLuint m_program = 0;
};

// A fence after the commands given so far, and whether it has been reached, asked without waiting.
class Mark {
 public:
  Mark()
      : m_display(eglGetCurrentDisplay()),
        m_destroy(reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"))),
        m_wait(reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"))) {
    auto create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    m_sync = create(m_display, EGL_SYNC_FENCE_KHR, nullptr);
    glFlush();
  }
  ~Mark() { m_destroy(m_display, m_sync); }
  Mark(const Mark&) = delete;
  Mark& operator=(const Mark&) = delete;

  bool valid() const { return m_sync != EGL_NO_SYNC_KHR; }
  bool reached() const { return m_wait(m_display, m_sync, 0, 0) == EGL_CONDITION_SATISFIED_KHR; }

 private:
  EGLDisplay m_display;
  PFNEGLDESTROYSYNCKHRPROC m_destroy;
  PFNEGLCLIENTWAITSYNCKHRPROC m_wait;
  EGLSyncKHR m_sync = EGL_NO_SYNC_KHR;
};

TEST(OffscreenSurface, PresentLetsTheDriverDrawTheFrameWhileTheNextIsMadeAndWaitsForTheOneBefore) {
  std::string error;
  auto surface = zrshell::createOffscreenSurface(kSize, kSize, &error);
  ASSERT_TRUE(surface) << error;
  glViewport(0, 0, kSize, kSize);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  AddingQuads quads;

  // A frame a software driver takes many milliseconds to draw.
  quads.draw(200);
  Mark firstFrame;
  ASSERT_TRUE(firstFrame.valid());
  surface->present();
  EXPECT_FALSE(firstFrame.reached()) << "present waited for the frame it presented";

  quads.draw(50);
  surface->present();
  EXPECT_TRUE(firstFrame.reached()) << "a frame was left behind the next one presented";

  const std::vector<uint8_t> pixels = surface->readPixels();
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize) * kSize * 4);
  for (size_t at : {size_t{0}, pixels.size() / 2, pixels.size() - 4})
    EXPECT_EQ(pixels[at], 250) << "pixel " << at / 4;
}

}  // namespace
