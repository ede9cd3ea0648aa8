/*
 * Turns views' drawing calls into renderer quads. Colours are premultiplied by the current
 * opacity, lengths in points become pixels, and each call passes the placement set by
 * setPlacement. makeTexture gives the renderer's pool GL textures made from cairo surfaces or
 * image buffers, and owns tells whether a cached texture came from this painter's renderer.
 */
#include "ZROverlayPainter.h"

#include <cairo.h>

#include <cmath>
#include <vector>

#include "SGImageBuffer.h"
#include "SGImagePixels.h"
#include "SGTextureUpload.h"
#include "ZROverlayRenderer.h"

namespace zroverlay {

namespace {

Color premultiplied(const Color& color, float opacity) {
  float alpha = color.a * opacity;
  // Example: (1, 0.5, 0, 0.5) at opacity 0.5 gives alpha 0.25 and the colour (0.25, 0.125, 0,
  // 0.25).
  return {color.r * alpha, color.g * alpha, color.b * alpha, alpha};
}

// 10.3 points at scale 2 is 20.6 pixels, which rounds to 21, so the result is 10.5 points.
float toPixels(float points, float scale) { return std::round(points * scale) / scale; }

}  // namespace

Texture::Texture(uint32_t name, int pixelWidth, int pixelHeight, bool bottomUp,
                 const std::shared_ptr<TexturePool>& pool)
    : m_name(name), m_pixelWidth(pixelWidth), m_pixelHeight(pixelHeight), m_bottomUp(bottomUp), m_pool(pool) {}

Texture::~Texture() {
  // Once the renderer is gone its pool has deleted every name, so there is nothing to hand back.
  if (auto pool = m_pool.lock()) pool->retire(m_name);
}

Affine Affine::then(const Affine& o) const {
  // The result applies this map first: its linear part is o's times this one's, and its
  // translation is this one's mapped through o.
  return {o.a * a + o.c * b,       o.b * a + o.d * b,       o.a * c + o.c * d,
          o.b * c + o.d * d,       o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
}

void Painter::fill(const Rect& rect, const Color& color, float radius, const Color& borderColor,
                   float borderWidth) {
  // A border needs both a positive width and a visible colour.
  bool bordered = borderWidth > 0.0f && !borderColor.isClear();
  if (color.isClear() && !bordered) return;
  QuadStyle style;
  style.fill = premultiplied(color, m_opacity);
  if (bordered) {
    style.border = premultiplied(borderColor, m_opacity);
    style.borderWidth = borderWidth * m_scale;
  }
  style.radius = radius * m_scale;
  m_renderer.drawQuad(m_toOverlay, rect, style);
}

void Painter::drawTexture(const Texture& texture, const Rect& rect, const Color& tint, float radius) {
  QuadStyle style;
  style.fill = premultiplied(tint, m_opacity);
  style.radius = radius * m_scale;
  style.texture = &texture;
  m_renderer.drawQuad(m_toOverlay, rect, style);
}

std::shared_ptr<Texture> Painter::makeTexture(cairo_surface_t* surface) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
    return nullptr;
  // Flushing makes any pending cairo drawing land in the data read below.
  cairo_surface_flush(surface);
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  const unsigned char* bits = cairo_image_surface_get_data(surface);
  if (!bits || width <= 0 || height <= 0) return nullptr;
  // cairo's premultiplied B, G, R, A words (on this little-endian machine) become R, G, B, A bytes.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  SGCopyRowsSwapped(SGPixelRows{bits, static_cast<size_t>(cairo_image_surface_get_stride(surface)),
                                static_cast<uint32_t>(width), static_cast<uint32_t>(height)},
                    rgba.data());
  // Row 0 of the surface is the top, hence bottomUp false.
  GLuint name = SGUploadTexture(GL_RGBA, GL_UNSIGNED_BYTE, width, height, rgba.data());
  return name ? m_renderer.adopt(name, width, height, false) : nullptr;
}

std::shared_ptr<Texture> Painter::makeTexture(SGImageBuffer& pixels) {
  pixels.bake();
  GLuint name = pixels.texture;
  pixels.texture = 0;  // the overlay's texture from now on
  // Image uploads have row 0 at the bottom, hence bottomUp true.
  return name ? m_renderer.adopt(name, pixels.textureWidth, pixels.textureHeight, true) : nullptr;
}

bool Painter::owns(const std::shared_ptr<Texture>& texture) const {
  // A null texture is never owned, so a view's first texture comes from the same test.
  return texture && m_renderer.owns(*texture);
}

Rect Painter::alignToPixels(const Rect& rect) const {
  // Only an unturned view lines up with the pixel grid.
  if (m_toOverlay.b != 0.0f || m_toOverlay.c != 0.0f) return rect;
  // Rounding happens in overlay coordinates: with tx 5.2, rect.x 0 and scale 2, 10.4 pixels round
  // to 10, giving x -0.2 in the view.
  return {toPixels(rect.x + m_toOverlay.tx, m_scale) - m_toOverlay.tx,
          toPixels(rect.y + m_toOverlay.ty, m_scale) - m_toOverlay.ty, toPixels(rect.width, m_scale),
          toPixels(rect.height, m_scale)};
}

}  // namespace zroverlay
