// The windowed view: an SDL window with an OpenGL ES 2.0 context. Closing the window ends the run.
#include <SDL.h>

#include <string>

#include "GameView.h"

namespace zrplayer {

namespace {

// Takes ownership of the window and its GL context. The destructor releases both and quits the
// video subsystem that createWindowView initialised.
class WindowView : public GameView {
 public:
  WindowView(SDL_Window* window, SDL_GLContext context, int width, int height)
      : GameView(width, height), m_window(window), m_context(context) {
    // Runs while the context from SDL_GL_CreateContext is still current.
    prepareOpenGL();
  }
  ~WindowView() override {
    SDL_GL_DeleteContext(m_context);
    SDL_DestroyWindow(m_window);
    // Balances the one SDL_InitSubSystem call made by createWindowView.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Rebinding this window's context before each frame keeps the drawing on it.
  void beginFrame() override { SDL_GL_MakeCurrent(m_window, m_context); }
  void endFrame() override { SDL_GL_SwapWindow(m_window); }
  // Drains every pending event on each call, but only SDL_QUIT is acted on. Once it has been seen,
  // the view stays closed.
  bool pollOpen() override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) m_open = false;
    }
    return m_open;
  }
  std::string description() const override {
    return "a " + std::to_string(width()) + "x" + std::to_string(height()) + " window";
  }

 private:
  SDL_Window* m_window;
  SDL_GLContext m_context;
  bool m_open = true;
};

}  // namespace

std::unique_ptr<GameView> createWindowView(int width, int height, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no window: ") + SDL_GetError();
    return nullptr;
  }
  // When no display answers, SDL falls back to drivers that show nothing; the player's own off-screen view
  // serves better then.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy") {
    *error = "no window: no display answered";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // These must be set before the window and context are made so that the context asked for is
  // OpenGL ES 2.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window = SDL_CreateWindow("zrplayer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  // A failed window and a failed context both land here. Whatever was made is destroyed and the
  // subsystem is quit, so the init above is balanced.
  if (!context) {
    *error = std::string("no window: ") + SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<WindowView>(window, context, width, height);
}

}  // namespace zrplayer
