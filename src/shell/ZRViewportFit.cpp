/*
 * Letterboxes or crops the game into the surface. fitViewport clamps the surface size, turns the
 * game size to the surface's shape, then sizes the viewport along one axis from the
 * single-precision aspect ratio and centres it. barsOutside lists the strips the viewport leaves,
 * and convertSurfacePoint maps a pixel back by the game-to-viewport scale.
 */
#include "ZRViewportFit.h"

#include <climits>
#include <cmath>

namespace zrshell {

namespace {

// A float length truncated to an int, kept within int so that extreme aspect ratios cannot overflow.
int truncatedLength(float length) {
  if (!(length > 0)) return 0;
  // Capping at half of INT_MAX keeps H - h and W - w below from overflowing.
  if (length >= static_cast<float>(INT_MAX / 2)) return INT_MAX / 2;
  return static_cast<int>(length);
}

}  // namespace

ViewportFit fitViewport(int backingWidth, int backingHeight, int gameWidth, int gameHeight, bool crop,
                        bool keepAspect) {
  ViewportFit fit;
  const int W = backingWidth > 0 ? backingWidth : 0;
  const int H = backingHeight > 0 ? backingHeight : 0;
  fit.viewport = {0, 0, static_cast<double>(W), static_cast<double>(H)};
  if (gameWidth <= 0 || gameHeight <= 0) return fit;
  fit.actualGameSize = {static_cast<double>(gameWidth), static_cast<double>(gameHeight)};
  // A square surface counts as not wider, so a wider game is turned upright on it.
  if ((W > H) != (gameWidth > gameHeight)) fit.actualGameSize = {fit.actualGameSize.height, fit.actualGameSize.width};
  // The turned game size is still reported when stretching or for an empty surface.
  if (!keepAspect || W == 0 || H == 0) return fit;

  // The ratios are taken in single precision, as the game's viewport always has been: a double ratio moves some
  // viewports by a pixel.
  const float b = static_cast<float>(W) / static_cast<float>(H);
  const float a = static_cast<float>(fit.actualGameSize.width / fit.actualGameSize.height);
  // Example: surface 1920×1080 and game 1024×768 give b ≥ a, so without crop w is 1440 and x is
  // 240. With crop, h is 1440 and y is -180, reaching past the surface.
  const bool alongWidth = (b < a && !crop) || (b >= a && crop);
  if (alongWidth) {
    const int h = truncatedLength(static_cast<float>(W) / a);
    fit.viewport = {0, static_cast<double>((H - h) / 2), static_cast<double>(W), static_cast<double>(h)};
  } else {
    const int w = truncatedLength(static_cast<float>(H) * a);
    fit.viewport = {static_cast<double>((W - w) / 2), 0, static_cast<double>(w), static_cast<double>(H)};
  }
  return fit;
}

std::vector<ViewportRect> barsOutside(const ViewportRect& viewport, int surfaceWidth, int surfaceHeight) {
  const double W = surfaceWidth, H = surfaceHeight;
  const double left = viewport.x, right = viewport.x + viewport.width;
  const double bottom = viewport.y, top = viewport.y + viewport.height;
  std::vector<ViewportRect> bars;
  // A cropped viewport starts at or below 0, so it adds no bar on that side.
  if (left > 0) bars.push_back({0, 0, left, H});
  if (right < W) bars.push_back({right, 0, W - right, H});
  if (bottom > 0) bars.push_back({0, 0, W, bottom});
  if (top < H) bars.push_back({0, top, W, H - top});
  return bars;
}

GamePoint convertSurfacePoint(const ViewportFit& fit, double px, double py) {
  const ViewportRect& v = fit.viewport;
  if (fit.actualGameSize.width <= 0 || fit.actualGameSize.height <= 0 || v.width <= 0 || v.height <= 0) return {};
  // Example: with x 240, width 1440 and a 1024-wide game, pixel 960 maps to 1024 / 1440 × 720 =
  // 512.
  return {fit.actualGameSize.width / v.width * (px - v.x), fit.actualGameSize.height / v.height * (py - v.y)};
}

}  // namespace zrshell
