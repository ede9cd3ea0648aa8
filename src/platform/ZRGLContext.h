// An off-screen OpenGL ES context for headless runs and tests: EGL on Mesa's surfaceless platform (no display
// needed), OpenGL ES 1.1 or 2.0, drawing into a framebuffer object whose pixels can be read back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zrplatform {

// Starts initialising the surfaceless display on a thread of its own: that loads the GL driver (Mesa's llvmpipe
// and LLVM, the longest step of a headless start), so the work a start does before its first context runs
// meanwhile. The first create() waits for it; a process that ends before then waits for it at exit.
void loadOffscreenDriverSoon();

class ZRGLContext {
 public:
  // Creates a context of the asked ES version (1 or 2) with a width × height RGBA framebuffer, makes it current
  // and binds the framebuffer. Null, with the reason in *error, when EGL or GL cannot provide it.
  static std::unique_ptr<ZRGLContext> create(int esVersion, int width, int height, std::string* error);
  ~ZRGLContext();
  ZRGLContext(const ZRGLContext&) = delete;
  ZRGLContext& operator=(const ZRGLContext&) = delete;

  // Makes this context current on the calling thread and binds its framebuffer.
  bool makeCurrent();
  // Gives the framebuffer a new size (its pixels are undefined until drawn); false when the size is below 1 x 1
  // or GL refuses it, leaving the old size.
  bool resize(int width, int height);
  int esVersion() const { return m_esVersion; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  // The framebuffer's pixels as RGBA bytes, row 0 first (the bottom row, as GL counts rows).
  std::vector<uint8_t> readPixels() const;
  // Ends a frame as a swap would: hands what was drawn to the driver and returns once the frame before it has been
  // drawn, so the caller computes the next frame while the driver draws this one, and never more than one frame
  // waits behind it. A driver without fences is waited for at once. Pixels read back are always the finished ones.
  void presentFrame();

 private:
  struct Impl;
  ZRGLContext(std::unique_ptr<Impl> impl, int esVersion, int width, int height);

  std::unique_ptr<Impl> m_impl;
  int m_esVersion;
  int m_width;
  int m_height;
};

}  // namespace zrplatform
