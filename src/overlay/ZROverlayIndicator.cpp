/*
 * Draws a spinning activity wheel. drawWheel paints twelve white spokes into a cairo surface at
 * the exact pixel size. draw() uploads that surface once per overlay and size, then tints it with
 * the indicator's colour. Start and stop drive a repeating one-second linear rotation through the
 * view's animation, and m_hidesWhenStopped decides visibility only while the indicator is not
 * animating.
 */
#include "ZROverlayIndicator.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ZRCairoSurface.h"
#include "ZROverlayPainter.h"

namespace zroverlay {

namespace {

constexpr int kSpokes = 12;
constexpr double kTurnSeconds = 1.0;

// Twelve round-capped spokes in white; the one pointing up is solid and each one before it, going
// anticlockwise, fainter, so the wheel seems to run clockwise.
ZRSurfacePtr drawWheel(int pixels) {
  ZRSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels));
  // cairo hands back an error surface rather than null on failure, so the status is what tells.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_t* cr = cairo_create(surface.get());
  double size = pixels;
  double width = size * 0.095;
  // Pulling the outer end in by half the line width keeps the round caps inside the surface.
  double outer = size * 0.5 - width * 0.5;
  double inner = size * 0.25;
  cairo_translate(cr, size * 0.5, size * 0.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, width);
  for (int i = 0; i < kSpokes; ++i) {
    double angle = 2.0 * std::numbers::pi * i / kSpokes;  // clockwise from the top
    double x = std::sin(angle), y = -std::cos(angle);
    // Opacity rises clockwise: spoke 0 at the top gets 0.3125, and spoke 11, just left of the top,
    // gets 1.
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.25 + 0.75 * (i + 1) / kSpokes);
    cairo_move_to(cr, x * inner, y * inner);
    cairo_line_to(cr, x * outer, y * outer);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  return surface;
}

}  // namespace

ActivityIndicator::ActivityIndicator(const Rect& frame, const Color& color) : View(frame), m_color(color) {
  // Hidden from the start, since it is not animating and hides when stopped by default.
  setHidden(true);
}

ActivityIndicator::~ActivityIndicator() = default;

void ActivityIndicator::setHidesWhenStopped(bool hides) {
  m_hidesWhenStopped = hides;
  if (!m_animating) setHidden(hides);
}

void ActivityIndicator::startAnimating() {
  // Shown before the early return, so calling this on a running but hidden indicator still shows
  // it.
  setHidden(false);
  if (m_animating) return;
  m_animating = true;
  setRotation(0.0f);
  animate({.rotation = static_cast<float>(2.0 * std::numbers::pi),
           .duration = kTurnSeconds,
           .curve = Curve::Linear,
           .repeats = true});
}

void ActivityIndicator::stopAnimating() {
  m_animating = false;
  cancelAnimations();
  if (m_hidesWhenStopped) setHidden(true);
}

void ActivityIndicator::draw(Painter& painter) const {
  View::draw(painter);
  float side = std::min(frame().width, frame().height);
  double wanted = std::round(static_cast<double>(side) * painter.scale());
  // A 37-point wheel at scale 3 asks for 111 pixels; zero, negative or very large frames draw only
  // the background.
  if (!(wanted >= 1.0 && wanted <= 4096.0)) return;  // NaN too
  int pixels = static_cast<int>(wanted);
  if (!painter.owns(m_wheel) || m_wheelPixels != pixels) {
    auto surface = drawWheel(pixels);
    m_wheel = surface ? painter.makeTexture(surface.get()) : nullptr;
    m_wheelPixels = pixels;
  }
  if (!m_wheel) return;
  Rect square{(frame().width - side) * 0.5f, (frame().height - side) * 0.5f, side, side};
  // The wheel is white, so the tint gives it the indicator's colour.
  painter.drawTexture(*m_wheel, square, m_color);
}

}  // namespace zroverlay
