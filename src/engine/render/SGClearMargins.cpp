/*
 * Measures the all-zero border of an RGBA image. It first scans rows from the top and from the
 * bottom until each finds one with a non-zero texel. Then, over the rows in between, it narrows
 * the runs of clear columns at the left and right edges.
 */
#include "SGClearMargins.h"

#include <algorithm>
#include <cstring>

namespace {

// A texel is clear only when all four bytes are zero; memcpy reads them without assuming
// alignment.
bool texelIsClear(const uint8_t* texel) {
  uint32_t word;
  std::memcpy(&word, texel, sizeof word);
  return word == 0;
}

bool rowIsClear(const uint8_t* row, int32_t width) {
  for (int32_t x = 0; x < width; ++x)
    if (!texelIsClear(row + x * 4)) return false;
  return true;
}

}  // namespace

SGClearMargins SGClearMarginsOf(const uint8_t* rgba, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return {};
  const auto row = [&](int32_t y) { return rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4; };
  int32_t first = 0;
  while (first < height && rowIsClear(row(first), width)) ++first;
  if (first == height) return {width, width, height, height};
  int32_t last = 0;
  while (rowIsClear(row(height - 1 - last), width)) ++last;
  SGClearMargins margins{width, width, first, last};
  // Each row between narrows the clear columns to its own; a row reaching both edges ends the search.
  for (int32_t y = first; y < height - last && (margins.firstColumns > 0 || margins.lastColumns > 0); ++y) {
    const uint8_t* texels = row(y);
    int32_t left = 0;
    while (left < margins.firstColumns && texelIsClear(texels + left * 4)) ++left;
    int32_t right = 0;
    while (right < margins.lastColumns && texelIsClear(texels + (width - 1 - right) * 4)) ++right;
    margins.firstColumns = std::min(margins.firstColumns, left);
    margins.lastColumns = std::min(margins.lastColumns, right);
  }
  return margins;
}
