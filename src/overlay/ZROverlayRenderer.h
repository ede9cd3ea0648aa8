// The overlay's OpenGL ES 2.0 drawing: one shader program that fills a quad with a colour or a tinted texture,
// clipped to a rounded rectangle with an inner border (antialiased), over one unit-square vertex buffer; and the
// textures the views made, deleted in the overlay's context once nobody holds them.
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <optional>
#include <vector>

#include "ZROverlayGLState.h"
#include "ZROverlayPainter.h"

namespace zroverlay {

// The texture names of one renderer: those in use and those let go since the last frame.
struct TexturePool {
  std::vector<GLuint> live;
  std::vector<GLuint> retired;
  void retire(GLuint name);
  void deleteRetired();
  ~TexturePool();  // deletes them all
};

// One quad's look; colours are premultiplied and lengths in pixels.
struct QuadStyle {
  Color fill;
  Color border;
  float borderWidth = 0.0f;
  float radius = 0.0f;
  const Texture* texture = nullptr;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();  // with the overlay's GL context current
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Saves the GL state and sets the overlay's over a viewport of pixelWidth × pixelHeight; false (nothing
  // changed) when the shader program cannot be built, which is logged once.
  bool begin(int pixelWidth, int pixelHeight, float scale);
  // Puts the saved state back.
  void end();

  // Draws `rect` (points, in coordinates that `toOverlay` maps to the overlay's).
  void drawQuad(const Affine& toOverlay, const Rect& rect, const QuadStyle& style);
  // A copy of the bound framebuffer's bottom-left pixelWidth × pixelHeight pixels (alpha too where it has any),
  // made into `reuse` when that texture has the size; null when GL refuses it.
  std::shared_ptr<Texture> copyFramebuffer(int pixelWidth, int pixelHeight, std::shared_ptr<Texture> reuse);
  // Puts such a copy back over the whole viewport, texel for pixel, replacing what is there.
  void drawOpaque(const Texture& texture, int pixelWidth, int pixelHeight);
  // Takes ownership of a texture name that an upload just left bound on unit 0.
  std::shared_ptr<Texture> adopt(GLuint name, int pixelWidth, int pixelHeight, bool bottomUp);
  bool owns(const Texture& texture) const { return texture.m_pool.lock() == m_pool; }

 private:
  bool build();

  GLuint m_program = 0;
  GLuint m_buffer = 0;
  bool m_failed = false;
  GLint m_uMatrix = -1, m_uSize = -1, m_uTexRect = -1, m_uFill = -1, m_uBorder = -1, m_uBorderWidth = -1,
        m_uRadius = -1, m_uTextured = -1, m_uTexture = -1;
  std::optional<SavedGLState> m_saved;
  std::shared_ptr<TexturePool> m_pool;
  GLuint m_boundTexture = 0;
  float m_clipX = 0.0f;  // overlay points to clip space
  float m_clipY = 0.0f;
  float m_scale = 1.0f;
};

}  // namespace zroverlay
