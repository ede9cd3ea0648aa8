/*
 * Holds the GameView parts shared by window and off-screen views: reading the drawn pixels back,
 * the GL state each new context starts with, and the choice of view. createGameView tries a window
 * only when asked and when a display exists, falls back to the off-screen view, and turns on
 * ZRShouldUseGLES2 only once some view was made.
 */
#include "GameView.h"

#include <GLES2/gl2.h>

#include <cstdlib>

#include "SGRenderManagerES2.h"
#include "SGRendererSwitch.h"

namespace zrplayer {

namespace {

// A variable that is set but empty counts as no display.
bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

std::vector<uint8_t> GameView::readPixels() const {
  std::vector<uint8_t> pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
  // Rows are read without padding, matching the buffer's width × height × 4 bytes for any width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void GameView::prepareOpenGL() {
  // A context the render manager does not find valid has its shared GL objects torn down and set
  // up again before the state below is set.
  if (!SGRenderManagerES2_isContextValid()) {
    SGRenderManagerES2_tearDownGL();
    SGRenderManagerES2_setUpGL();
  }
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, m_width, m_height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

std::unique_ptr<GameView> createGameView(bool windowed, int width, int height, std::string* error) {
  std::unique_ptr<GameView> view = windowed && hasDisplay() ? createWindowView(width, height, error) : nullptr;
  if (!view) view = createOffscreenView(width, height, error);
  if (view) ZRShouldUseGLES2 = true;
  return view;
}

}  // namespace zrplayer
