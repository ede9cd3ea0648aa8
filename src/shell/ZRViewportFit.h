// How the game's display size is fitted into the drawing surface: the viewport (in surface pixels, possibly
// reaching past the surface when cropping) and the game size turned to match the surface, and the mapping of a
// surface pixel back into game units.
#pragma once

#include <vector>

namespace zrshell {

struct ViewportRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct GameSize {
  double width = 0, height = 0;
};

struct ViewportFit {
  ViewportRect viewport;
  GameSize actualGameSize;  // (0, 0) when the game has no display size
};

// `backingWidth` × `backingHeight` is the surface in pixels; `gameWidth` × `gameHeight` the size the scripts ask
// for (zero or below in either means none: the whole surface is the viewport). `crop` fills the surface and cuts
// the game; `keepAspect` false stretches the game over the surface. A surface of zero size (a minimised window)
// is not fitted.
ViewportFit fitViewport(int backingWidth, int backingHeight, int gameWidth, int gameHeight, bool crop,
                        bool keepAspect);

// The parts of a `surfaceWidth` × `surfaceHeight` surface that `viewport` leaves uncovered: the bars, kept black.
// None when the viewport covers the whole surface (a game of the surface's shape, a crop, a stretch).
std::vector<ViewportRect> barsOutside(const ViewportRect& viewport, int surfaceWidth, int surfaceHeight);

struct GamePoint {
  double x = 0, y = 0;
};

// The game position under surface pixel (px, py), y growing downwards; (0, 0) when the game has no size or the
// viewport is empty.
GamePoint convertSurfacePoint(const ViewportFit& fit, double px, double py);

}  // namespace zrshell
