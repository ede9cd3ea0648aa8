/*
 * Makes off-screen OpenGL ES 1 or 2 contexts on Mesa's surfaceless EGL display: with no window,
 * each draws into a framebuffer object backed by one RGBA renderbuffer, which makeCurrent rebinds
 * and resize reallocates. The display is made once per process, possibly early on the DriverLoader
 * thread. The framebuffer entry points are fetched by version, and fence entry points, when
 * offered, let presentFrame keep one frame in flight instead of waiting for each. Impl owns the
 * context's EGL and GL objects and releases them in its destructor, which also tears down a
 * half-made context when create fails.
 */
#include "ZRGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>
#include <thread>

namespace zrplatform {

namespace {

// The framebuffer-object entry points: core in ES 2.0, the OES extension in ES 1.1. Both take the same arguments
// and the same enum values, so one table serves either version.
struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;

  bool load(int esVersion) {
    // ES 1.1 names carry the OES suffix: glGenFramebuffers becomes glGenFramebuffersOES.
    const char* suffix = esVersion == 1 ? "OES" : "";
    auto get = [suffix](const char* name) {
      std::string full = std::string(name) + suffix;
      return eglGetProcAddress(full.c_str());
    };
    genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
    bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
    deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
    genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
    bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
    deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
    renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
    framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
    checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
    // A missing entry point fails the load, so later calls use all nine without checking.
    return genFramebuffers && bindFramebuffer && deleteFramebuffers && genRenderbuffers && bindRenderbuffer &&
           deleteRenderbuffers && renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus;
  }
};

// The fence entry points of EGL_KHR_fence_sync, when the display offers them.
struct FenceCalls {
  PFNEGLCREATESYNCKHRPROC createSync = nullptr;
  PFNEGLCLIENTWAITSYNCKHRPROC clientWaitSync = nullptr;
  PFNEGLDESTROYSYNCKHRPROC destroySync = nullptr;

  void load(EGLDisplay display) {
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // Without the extension all three stay null, and presentFrame falls back to glFinish.
    if (!extensions || !strstr(extensions, "EGL_KHR_fence_sync")) return;
    createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    clientWaitSync = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
    destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    // createSync is cleared unless the wait and destroy calls were found, so a non-null createSync
    // is enough to know all three can be called.
    if (!clientWaitSync || !destroySync) createSync = nullptr;
  }
};

constexpr GLenum kRGBA8 = 0x8058;  // GL_RGBA8_OES, offered by Mesa to both ES versions

// The surfaceless display, initialised once and kept for the process: terminating it would end every context
// made on it.
EGLDisplay surfacelessDisplay(std::string* error) {
  // The static is initialised once; a call racing the DriverLoader thread waits for it rather than
  // starting a second initialisation. A failure is kept too, so every later call fails the same
  // way and sets the message below.
  static EGLDisplay display = [] {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) return EGL_NO_DISPLAY;
    return d;
  }();
  if (display == EGL_NO_DISPLAY) *error = "no EGL surfaceless display (EGL_MESA_platform_surfaceless)";
  return display;
}

// A pbuffer-capable config of the asked ES version, or no config where the display allows configless contexts.
bool chooseConfig(EGLDisplay display, int esVersion, EGLConfig* config) {
  const EGLint attributes[] = {EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT,
                               EGL_RENDERABLE_TYPE, esVersion == 1 ? EGL_OPENGL_ES_BIT : EGL_OPENGL_ES2_BIT,
                               EGL_RED_SIZE,        8,
                               EGL_GREEN_SIZE,      8,
                               EGL_BLUE_SIZE,       8,
                               EGL_ALPHA_SIZE,      8,
                               EGL_NONE};
  EGLint count = 0;
  if (eglChooseConfig(display, attributes, config, 1, &count) && count > 0) return true;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  // When no config matches, a display offering configless contexts makes the context with
  // EGL_NO_CONFIG_KHR.
  if (extensions && strstr(extensions, "EGL_KHR_no_config_context")) {
    *config = EGL_NO_CONFIG_KHR;
    return true;
  }
  return false;
}

// The thread that loads the driver ahead of the first context; joined at exit, so that the process never ends while
// the driver is half loaded.
class DriverLoader {
 public:
  ~DriverLoader() {
    if (m_thread.joinable()) m_thread.join();
  }
  void start() {
    // The thread object stays joinable until the destructor joins it, so the thread is started
    // once per process however often this is called.
    if (m_thread.joinable()) return;
    m_thread = std::thread([] {
      std::string ignored;  // create() reports the failure
      surfacelessDisplay(&ignored);
    });
  }

 private:
  std::thread m_thread;
};

}  // namespace

void loadOffscreenDriverSoon() {
  // A function-local static, so its destructor runs at process exit and joins the thread.
  static DriverLoader loader;
  loader.start();
}

struct ZRGLContext::Impl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  FramebufferCalls fbo{};
  FenceCalls fences{};
  GLuint framebuffer = 0;
  GLuint colorbuffer = 0;
  EGLSyncKHR lastFrame = EGL_NO_SYNC_KHR;  // placed after the last frame presented

  ~Impl() {
    // Without a context nothing else was made, since create fails before the context only.
    if (context == EGL_NO_CONTEXT) return;
    // A lastFrame that is set implies createSync was found, and with it destroySync.
    if (lastFrame != EGL_NO_SYNC_KHR) fences.destroySync(display, lastFrame);
    // Deleting GL objects needs their context current; if it cannot be made current they go with
    // the context.
    if (framebuffer && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
      fbo.deleteFramebuffers(1, &framebuffer);
      fbo.deleteRenderbuffers(1, &colorbuffer);
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
  }

  bool makeFramebuffer(int width, int height, std::string* error) {
    fbo.genRenderbuffers(1, &colorbuffer);
    fbo.bindRenderbuffer(GL_RENDERBUFFER, colorbuffer);
    // Storage is given before the renderbuffer is attached, and the completeness check covers
    // both.
    fbo.renderbufferStorage(GL_RENDERBUFFER, kRGBA8, width, height);
    fbo.genFramebuffers(1, &framebuffer);
    fbo.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorbuffer);
    if (fbo.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      *error = "the off-screen framebuffer is incomplete";
      return false;
    }
    glViewport(0, 0, width, height);
    return true;
  }
};

std::unique_ptr<ZRGLContext> ZRGLContext::create(int esVersion, int width, int height, std::string* error) {
  std::string ignored;
  // Every failure path below writes *error, so a null pointer is swapped for a local string.
  if (!error) error = &ignored;
  if ((esVersion != 1 && esVersion != 2) || width < 1 || height < 1) {
    *error = "an off-screen context needs ES version 1 or 2 and a size of at least 1 x 1";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->display = surfacelessDisplay(error);
  // On each early return impl is destroyed, and its destructor releases whatever context or
  // buffers were made by then.
  if (impl->display == EGL_NO_DISPLAY) return nullptr;
  EGLConfig config;
  // EGL's bound API belongs to the calling thread, so it is set here, on the thread creating the
  // context.
  if (!eglBindAPI(EGL_OPENGL_ES_API) || !chooseConfig(impl->display, esVersion, &config)) {
    *error = "no EGL config for OpenGL ES " + std::to_string(esVersion);
    return nullptr;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, esVersion, EGL_NONE};
  impl->context = eglCreateContext(impl->display, config, EGL_NO_CONTEXT, contextAttributes);
  if (impl->context == EGL_NO_CONTEXT) {
    *error = "eglCreateContext failed for OpenGL ES " + std::to_string(esVersion);
    return nullptr;
  }
  // The framebuffer is built with GL calls, which need this context current.
  if (!eglMakeCurrent(impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl->context)) {
    *error = "the context cannot be made current without a surface";
    return nullptr;
  }
  if (!impl->fbo.load(esVersion)) {
    *error = "no framebuffer-object entry points";
    return nullptr;
  }
  if (!impl->makeFramebuffer(width, height, error)) return nullptr;
  impl->fences.load(impl->display);
  return std::unique_ptr<ZRGLContext>(new ZRGLContext(std::move(impl), esVersion, width, height));
}

ZRGLContext::ZRGLContext(std::unique_ptr<Impl> impl, int esVersion, int width, int height)
    : m_impl(std::move(impl)), m_esVersion(esVersion), m_width(width), m_height(height) {}

ZRGLContext::~ZRGLContext() = default;

bool ZRGLContext::makeCurrent() {
  if (!eglMakeCurrent(m_impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_impl->context)) return false;
  // Rebinds the off-screen framebuffer, so drawing after this call lands in the colour buffer that
  // readPixels reads.
  m_impl->fbo.bindFramebuffer(GL_FRAMEBUFFER, m_impl->framebuffer);
  return true;
}

bool ZRGLContext::resize(int width, int height) {
  if (width < 1 || height < 1 || !makeCurrent()) return false;
  // Drains errors left by earlier calls, so the check below sees only those of the new storage.
  while (glGetError() != GL_NO_ERROR) {
  }
  m_impl->fbo.bindRenderbuffer(GL_RENDERBUFFER, m_impl->colorbuffer);
  m_impl->fbo.renderbufferStorage(GL_RENDERBUFFER, kRGBA8, width, height);
  if (glGetError() != GL_NO_ERROR) {
    // On failure the old size is allocated again, so m_width and m_height still describe the
    // buffer; its contents are not kept either way.
    m_impl->fbo.renderbufferStorage(GL_RENDERBUFFER, kRGBA8, m_width, m_height);
    return false;
  }
  m_width = width;
  m_height = height;
  return true;
}

void ZRGLContext::presentFrame() {
  Impl& impl = *m_impl;
  // With fences, frame N is flushed and the CPU waits only for frame N-1's fence, so the GPU runs
  // at most one frame behind; without a fence, or when createSync fails, glFinish waits for frame
  // N itself.
  const EGLSyncKHR frame = impl.fences.createSync ? impl.fences.createSync(impl.display, EGL_SYNC_FENCE_KHR, nullptr)
                                                  : EGL_NO_SYNC_KHR;
  if (frame == EGL_NO_SYNC_KHR) {
    glFinish();
  } else {
    glFlush();
  }
  if (impl.lastFrame != EGL_NO_SYNC_KHR) {
    // After glFinish the previous frame is drawn already.
    if (frame != EGL_NO_SYNC_KHR) impl.fences.clientWaitSync(impl.display, impl.lastFrame, 0, EGL_FOREVER_KHR);
    impl.fences.destroySync(impl.display, impl.lastFrame);
  }
  // The new fence, or none after glFinish, is what the next call waits on and what the destructor
  // destroys.
  impl.lastFrame = frame;
}

std::vector<uint8_t> ZRGLContext::readPixels() const {
  std::vector<uint8_t> pixels(static_cast<size_t>(m_width) * m_height * 4);
  // Rows are packed with no padding, width * 4 bytes each: a 320 x 480 buffer is 614400 bytes, its
  // first row the bottom one, as glReadPixels gives them.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace zrplatform
