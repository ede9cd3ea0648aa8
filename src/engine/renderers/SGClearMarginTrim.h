// Trimming a sprite's quad to the part of its texture that can change a pixel (SGClearMargins.h): the ES 2.0 render
// manager draws a sprite with a transparent border as a smaller quad showing the same pixels.
#pragma once

#include <cstdint>
#include <optional>

#include "SGClearMargins.h"
#include "SGTextureRect.h"

// A quad in the sprite's own coordinates and the texture rectangle it shows (x0, y0 at left, bottom).
struct SGQuadExtent {
  float left, bottom, right, top;
  SGTextureRect rect;
};

// The part of the quad (−halfWidth, −halfHeight) to (halfWidth, halfHeight) showing `rect` of a texture of the given
// size whose texels inside the margins are zero. A sample, linear or nearest with clamped edges, at least half a
// texel into a margin reads only those texels, so the quad is cut there on each side with a margin; mirrored and
// partial rectangles are cut the same way. Nothing when no part of the quad samples a texel outside the margins.
std::optional<SGQuadExtent> SGTrimToClearMargins(float halfWidth, float halfHeight, const SGTextureRect& rect,
                                                 int32_t textureWidth, int32_t textureHeight,
                                                 const SGClearMargins& margins);
