/*
 * Opens the SDL window with an OpenGL ES 2.0 context and serves it as the game's GL surface.
 * create loads SDL, starts its video subsystem and makes the window and context; the default
 * framebuffer is the render target. Sizes are read from SDL on each call, so they follow resizes,
 * and the destructor undoes what create did.
 */
#include "ZRWindowSurface.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "ZRSDL.h"

namespace zrshell {

std::unique_ptr<WindowSurface> WindowSurface::create(int width, int height, const std::string& title,
                                                     std::string* error) {
  std::string reason;
  // sdlLoad must succeed before any sdl() call below can be made.
  if (!sdlLoad(&reason)) {
    *error = "no window: " + reason;
    return nullptr;
  }
  // A touch screen's fingers arrive as fingers only, and the mouse stays a mouse: no input is counted twice.
  sdl().SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  sdl().SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no window: ") + sdl().SDL_GetError();
    return nullptr;
  }
  // When no display answers, SDL falls back to drivers that show nothing; the off-screen surface serves better.
  const std::string driver = sdl().SDL_GetCurrentVideoDriver() ? sdl().SDL_GetCurrentVideoDriver() : "";
  // These two drivers come up with no real display, so video is shut down again and the caller
  // gets null.
  if (driver == "offscreen" || driver == "dummy") {
    *error = "no window: no display answered";
    sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_Rect usable{0, 0, width, height};
  // Shrinks but never grows, keeping the shape: 1024×768 on a 1280×720 usable area gives fit =
  // min(1, 1.25, 0.9375) = 0.9375, so 960×720. When the bounds cannot be read, the requested size
  // stays.
  if (sdl().SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const double fit = std::min({1.0, static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height});
    width = std::max(1, static_cast<int>(std::floor(width * fit)));
    height = std::max(1, static_cast<int>(std::floor(height * fit)));
  }
  // The attributes must be set before the window is created, since the context made for it follows
  // them.
  sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  sdl().SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_Window* window = sdl().SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  SDL_GLContext context = window ? sdl().SDL_GL_CreateContext(window) : nullptr;
  // Each failure releases what was made so far, in reverse order, and leaves the video subsystem
  // as it was found.
  if (!context) {
    *error = std::string("no window: ") + sdl().SDL_GetError();
    if (window) sdl().SDL_DestroyWindow(window);
    sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // An interval of 1 makes each swap wait for vertical sync.
  sdl().SDL_GL_SetSwapInterval(1);
  return std::unique_ptr<WindowSurface>(new WindowSurface(window, context));
}

WindowSurface::~WindowSurface() {
  // The context goes before its window; quitting the subsystem pairs with the init in create.
  sdl().SDL_GL_DeleteContext(m_context);
  sdl().SDL_DestroyWindow(m_window);
  sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowSurface::makeCurrent() { return sdl().SDL_GL_MakeCurrent(m_window, m_context) == 0; }

// The window's own framebuffer stands for the colour buffer: there is nothing to allocate, only its size to read.
bool WindowSurface::createFramebuffer(int* width, int* height, unsigned* status) {
  sdl().SDL_GL_GetDrawableSize(m_window, width, height);
  // Framebuffer 0 is the window's default framebuffer, so there is nothing to allocate.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  *status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  return *status == GL_FRAMEBUFFER_COMPLETE;
}

void WindowSurface::bindFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void WindowSurface::present() { sdl().SDL_GL_SwapWindow(m_window); }

std::string WindowSurface::description() const {
  return "a " + std::to_string(pixelWidth()) + "x" + std::to_string(pixelHeight()) + " window";
}

int WindowSurface::pixelWidth() const {
  int w = 0, h = 0;
  sdl().SDL_GL_GetDrawableSize(m_window, &w, &h);
  return w;
}

int WindowSurface::pixelHeight() const {
  int w = 0, h = 0;
  sdl().SDL_GL_GetDrawableSize(m_window, &w, &h);
  return h;
}

// Window and drawable sizes differ on high-density displays: an 800×600 window with a 1600×1200
// drawable maps x = 100 to 200. A zero window size passes the coordinate through unchanged.
void WindowSurface::toPixels(double x, double y, double* px, double* py) const {
  int ww = 0, wh = 0;
  sdl().SDL_GetWindowSize(m_window, &ww, &wh);
  *px = ww > 0 ? x * pixelWidth() / ww : x;
  *py = wh > 0 ? y * pixelHeight() / wh : y;
}

}  // namespace zrshell
