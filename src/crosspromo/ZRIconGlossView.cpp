/*
 * Paints the gloss with cairo into an ARGB image at the painter's pixel scale and keeps it as a
 * texture. setGloss drops that texture, and draw rebuilds it when it is gone, belongs to another
 * painter, or the pixel size has changed.
 */
#include "ZRIconGlossView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ZRCairoSurface.h"

namespace zrcrosspromo {

namespace {

// The radius is cut to half the shorter side, so a 30-wide rectangle asked for r 20 gets r 15 and
// round ends; the arcs run clockwise from the top-right corner.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2.0, h / 2.0});
  const double q = std::numbers::pi / 2.0;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -q, 0.0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0.0, q);
  cairo_arc(cr, x + r, y + h - r, r, q, 2.0 * q);
  cairo_arc(cr, x + r, y + r, r, 2.0 * q, 3.0 * q);
  cairo_close_path(cr);
}

}  // namespace

void ZRIconGlossView::setGloss(const zroverlay::Rect& gloss) {
  if (gloss == m_gloss) return;
  m_gloss = gloss;
  m_texture.reset();
}

void ZRIconGlossView::draw(zroverlay::Painter& painter) const {
  View::draw(painter);
  const double scale = painter.scale();
  // Points to pixels: a 57-point button at scale 2 is 114 pixels.
  const int width = static_cast<int>(std::lround(frame().width * scale));
  const int height = static_cast<int>(std::lround(frame().height * scale));
  if (width < 1 || height < 1 || width > 4096 || height > 4096) return;
  if (!painter.owns(m_texture) || width != m_texturePixelWidth || height != m_texturePixelHeight) {
    ZRSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return;
    cairo_t* cr = cairo_create(surface.get());
    cairo_scale(cr, scale, scale);
    // The clip is set before the gloss path, so the gloss rectangle, which reaches past the
    // button, is cut to its rounded shape.
    roundedRect(cr, 0.0, 0.0, frame().width, frame().height, m_buttonRadius);
    cairo_clip(cr);
    roundedRect(cr, m_gloss.x, m_gloss.y, m_gloss.width, m_gloss.height, kCornerRadius);
    // The gradient spans the gloss rectangle from top to bottom; with the layout's rectangle, 1.5
    // icon sides tall and starting one side above, the button's top sits two thirds down, at alpha
    // about 0.23.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0.0, m_gloss.y, 0.0, m_gloss.y + m_gloss.height);
    cairo_pattern_add_color_stop_rgba(gradient, 0.0, 1.0, 1.0, 1.0, 0.6);
    cairo_pattern_add_color_stop_rgba(gradient, 1.0, 1.0, 1.0, 1.0, 0.05);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    m_texture = painter.makeTexture(surface.get());
    m_texturePixelWidth = width;
    m_texturePixelHeight = height;
  }
  if (m_texture) painter.drawTexture(*m_texture, bounds());
}

}  // namespace zrcrosspromo
