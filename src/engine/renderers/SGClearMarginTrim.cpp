#include "SGClearMarginTrim.h"

#include <algorithm>
#include <limits>

namespace {

// One axis of the quad: from −half (coordinate c0) to half (c1), over `size` texels with `first` clear ones from
// coordinate 0 and `last` from coordinate 1. Narrows [from, to] and their coordinates; false when nothing is left.
bool trimAxis(float half, float c0, float c1, int32_t size, int32_t first, int32_t last, float& from, float& to,
              float& cFrom, float& cTo) {
  from = -half;
  to = half;
  cFrom = c0;
  cTo = c1;
  if (size <= 0 || !(half > 0.0f) || (first == 0 && last == 0)) return true;
  // Texel coordinates (texel i spans i to i + 1) that can read a non-zero texel.
  const float infinity = std::numeric_limits<float>::infinity();
  const float lowest = first > 0 ? static_cast<float>(first) - 0.5f : -infinity;
  const float highest = last > 0 ? static_cast<float>(size - last) + 0.5f : infinity;
  if (lowest > highest) return false;  // no texel is left between the margins
  const float u0 = c0 * static_cast<float>(size), u1 = c1 * static_cast<float>(size);
  if (u0 == u1) return u0 >= lowest && u0 <= highest;
  // Where along the axis the texel coordinate u lies.
  const auto at = [&](float u) { return -half + 2.0f * half * (u - u0) / (u1 - u0); };
  const float a = at(lowest), b = at(highest);
  from = std::max(-half, std::min(a, b));
  to = std::min(half, std::max(a, b));
  if (!(from < to)) return false;
  const auto coordinate = [&](float p) { return c0 + (c1 - c0) * (p + half) / (2.0f * half); };
  cFrom = coordinate(from);
  cTo = coordinate(to);
  return true;
}

}  // namespace

std::optional<SGQuadExtent> SGTrimToClearMargins(float halfWidth, float halfHeight, const SGTextureRect& rect,
                                                 int32_t textureWidth, int32_t textureHeight,
                                                 const SGClearMargins& margins) {
  SGQuadExtent extent{};
  if (!trimAxis(halfWidth, rect.x0, rect.x1, textureWidth, margins.firstColumns, margins.lastColumns, extent.left,
                extent.right, extent.rect.x0, extent.rect.x1) ||
      !trimAxis(halfHeight, rect.y0, rect.y1, textureHeight, margins.firstRows, margins.lastRows, extent.bottom,
                extent.top, extent.rect.y0, extent.rect.y1))
    return std::nullopt;
  return extent;
}
