// What a view's draw() draws with: filled rounded rectangles and textures, in the view's own coordinates
// (points), under its position, rotation and opacity. Views that show text or pictures keep the textures they
// make here and make them again only when their content, the screen's scale or the overlay drawing them changes.
#pragma once

#include <cstdint>
#include <memory>

#include "ZROverlayGeometry.h"

typedef struct _cairo_surface cairo_surface_t;
class SGImageBuffer;

namespace zroverlay {

class Renderer;
struct TexturePool;

// A texture the overlay made. Its GL name is deleted (by the overlay, in its GL context) once the last holder
// lets it go.
class Texture {
 public:
  Texture(uint32_t name, int pixelWidth, int pixelHeight, bool bottomUp, const std::shared_ptr<TexturePool>& pool);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  uint32_t name() const { return m_name; }
  int pixelWidth() const { return m_pixelWidth; }
  int pixelHeight() const { return m_pixelHeight; }
  // Row 0 holds the picture's bottom (as images from files are uploaded), rather than its top.
  bool bottomUp() const { return m_bottomUp; }

 private:
  friend class Renderer;
  uint32_t m_name;
  int m_pixelWidth;
  int m_pixelHeight;
  bool m_bottomUp;
  std::weak_ptr<TexturePool> m_pool;
};

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
  Affine then(const Affine& outer) const;  // this map followed by `outer`
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

class Painter {
 public:
  Painter(Renderer& renderer, float scale) : m_renderer(renderer), m_scale(scale) {}

  // Pixels per point.
  float scale() const { return m_scale; }

  // Fills `rect` with `color`, corners rounded by `radius` (at most half the shorter side), with a border of
  // `borderWidth` in `borderColor` inside the rectangle. A clear colour and no border draws nothing.
  void fill(const Rect& rect, const Color& color, float radius = 0.0f, const Color& borderColor = {},
            float borderWidth = 0.0f);
  // Draws the texture stretched over `rect`, multiplied by `tint` (white shows it as it is), its corners rounded
  // by `radius`.
  void drawTexture(const Texture& texture, const Rect& rect, const Color& tint = Color::white(), float radius = 0.0f);

  // A texture of a cairo image surface (premultiplied ARGB32, row 0 at the top), or of an image's pixels; null
  // when the surface is not one or GL refuses it.
  std::shared_ptr<Texture> makeTexture(cairo_surface_t* surface);
  std::shared_ptr<Texture> makeTexture(SGImageBuffer& pixels);
  // Whether `texture` belongs to the overlay drawing now (a view moved to another overlay makes its own again).
  bool owns(const std::shared_ptr<Texture>& texture) const;
  // `rect` moved to start on a whole pixel of the screen, its size made whole pixels (so a texture of that many
  // pixels maps texel for pixel); unchanged in a turned view.
  Rect alignToPixels(const Rect& rect) const;

  // Used by the overlay while it walks the views: the map from the current view's coordinates to the overlay's,
  // and the opacity it is drawn with.
  void setPlacement(const Affine& toOverlay, float opacity) {
    m_toOverlay = toOverlay;
    m_opacity = opacity;
  }

 private:
  Renderer& m_renderer;
  float m_scale;
  Affine m_toOverlay;
  float m_opacity = 1.0f;
};

}  // namespace zroverlay
