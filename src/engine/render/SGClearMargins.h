// The texels along each edge of a texture that are entirely zero (transparent black). Blending that adds the
// source leaves a pixel unchanged where the texture samples to zero, so a sprite need not cover those texels: the
// ES 2.0 render manager trims its quads by them, sparing the rasterizer the sprite's empty border.
#pragma once

#include <cstdint>

struct SGClearMargins {
  // Columns from texture coordinate s = 0 and from s = 1, rows from t = 0 and from t = 1. A texture with no
  // non-zero texel has every field at its full size.
  int32_t firstColumns = 0;
  int32_t lastColumns = 0;
  int32_t firstRows = 0;
  int32_t lastRows = 0;

  friend bool operator==(const SGClearMargins&, const SGClearMargins&) = default;
};

// The margins of `width` × `height` RGBA texels of four bytes, row 0 (t = 0) first.
SGClearMargins SGClearMarginsOf(const uint8_t* rgba, int32_t width, int32_t height);
