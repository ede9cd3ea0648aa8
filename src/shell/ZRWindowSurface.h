// The windowed surface: an SDL window with an OpenGL ES 2.0 context, resizable, presenting with vsync.
#pragma once

#include <SDL.h>

#include "ZRGLSurface.h"

namespace zrshell {

class WindowSurface : public GLSurface {
 public:
  // A window of width × height pixels, scaled down (keeping its shape) to fit the screen's usable area. Null,
  // with the reason in *error, when no display answers or no ES 2.0 context can be made.
  static std::unique_ptr<WindowSurface> create(int width, int height, const std::string& title, std::string* error);
  ~WindowSurface() override;

  bool makeCurrent() override;
  bool createFramebuffer(int* width, int* height, unsigned* status) override;
  void bindFramebuffer() override;
  void present() override;
  std::string description() const override;
  bool windowed() const override { return true; }
  int pixelWidth() const override;
  int pixelHeight() const override;

  SDL_Window* window() const { return m_window; }
  // Window coordinates (as SDL's mouse events give them) to drawable pixels.
  void toPixels(double x, double y, double* px, double* py) const;

 private:
  WindowSurface(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}

  SDL_Window* m_window;
  SDL_GLContext m_context;
};

}  // namespace zrshell
