// The player's drawing surface, made as the shell makes its game view: an OpenGL ES 2.0 context first, then the
// renderer switch, so every scene and space the game builds afterwards draws with the ES 2.0 render manager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zrplayer {

class GameView {
 public:
  virtual ~GameView() = default;

  int width() const { return m_width; }
  int height() const { return m_height; }
  // Makes the context current with the view's framebuffer bound, ready for the scripts to draw a frame.
  virtual void beginFrame() = 0;
  // Shows the frame: a window swaps its buffers, an off-screen view waits for the driver to finish it.
  virtual void endFrame() {}
  // False once the user asked to close the view.
  virtual bool pollOpen() { return true; }
  // Where the frames go, for the player's closing line.
  virtual std::string description() const = 0;
  // The frame last drawn, as RGBA rows, the bottom row first.
  std::vector<uint8_t> readPixels() const;

 protected:
  GameView(int width, int height) : m_width(width), m_height(height) {}
  // Prepares the new context as the game view does before its first frame: the renderer's shared objects, no
  // face culling, blending by source alpha, the viewport over the whole view and a black clear.
  void prepareOpenGL();

 private:
  int m_width;
  int m_height;
};

// A view of width × height pixels: an SDL window when `windowed` (and a display exists), else an off-screen
// framebuffer; on success ZRShouldUseGLES2 is set. Null, with the reason in *error, when no context can be made.
std::unique_ptr<GameView> createGameView(bool windowed, int width, int height, std::string* error);

// The off-screen view alone (the headless path never touches SDL).
std::unique_ptr<GameView> createOffscreenView(int width, int height, std::string* error);
std::unique_ptr<GameView> createWindowView(int width, int height, std::string* error);

}  // namespace zrplayer
