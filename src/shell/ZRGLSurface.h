// What the game view draws into: an OpenGL ES 2.0 context with a colour buffer, either an SDL window or an
// off-screen framebuffer. The view rebuilds the framebuffer through it and presents each frame with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zrshell {

class GLSurface {
 public:
  virtual ~GLSurface() = default;
  virtual bool makeCurrent() = 0;
  // Makes the colour buffer match the surface's present size; the size in pixels goes to *width and *height.
  // False when the framebuffer is not complete (the GL status in *status).
  virtual bool createFramebuffer(int* width, int* height, unsigned* status) = 0;
  virtual void destroyFramebuffer() {}
  virtual void bindFramebuffer() = 0;
  virtual void present() = 0;
  // "a 640x960 window", "an off-screen 640x960 OpenGL ES 2.0 framebuffer"
  virtual std::string description() const = 0;
  virtual bool windowed() const = 0;
  // The surface's size in pixels now (a window that was resized has its new size here before the rebuild).
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
  // The bound framebuffer's pixels as RGBA rows, the bottom row first.
  std::vector<uint8_t> readPixels() const;
};

// An off-screen surface of width × height pixels (EGL, no display needed); null with the reason in *error.
std::unique_ptr<GLSurface> createOffscreenSurface(int width, int height, std::string* error);

// Gives an off-screen surface a new size, as a window's user would by resizing it; false for other surfaces and
// for sizes below 1 x 1.
bool resizeOffscreenSurface(GLSurface& surface, int width, int height);

}  // namespace zrshell
