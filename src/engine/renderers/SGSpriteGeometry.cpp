#include "SGSpriteGeometry.h"

#include <climits>
#include <cmath>
#include <vector>

namespace {

// Wrap mode 1 on one axis: a sprite at least half the natural size shrinks to it and keeps the whole rectangle
// (answer 1); a smaller one keeps its size and answers the share of the rectangle it shows.
float naturalCrop(float& half, int32_t natural) {
  const float naturalHalf = static_cast<float>(natural) * 0.5f;
  if (half >= naturalHalf || naturalHalf <= 0.0f) {
    half = naturalHalf;
    return 1.0f;
  }
  return half / naturalHalf;
}

// One column or row of tiles: where it starts, how long it is, and the share of the tile's texture it shows.
struct Segment {
  float start;
  float length;
  float fraction;  // 1 for a whole tile
};

// The segments along one axis and the distance from the sprite's centre to the first one's start.
struct Axis {
  std::vector<Segment> segments;
  float origin = 0.0f;
};

constexpr double kMostTiles = static_cast<double>(INT_MAX / 6 / 4);

// A tiled axis: whole tiles from 0, the last one cut to what remains. False when there are too many to count.
bool tiledAxis(float half, int32_t tile, Axis& axis) {
  const float full = 2.0f * half;
  const double count = std::ceil(static_cast<double>(full) / tile);
  if (!(count <= kMostTiles)) return false;  // also refuses NaN
  for (int i = 0; i < static_cast<int>(count); ++i) {
    const float start = static_cast<float>(i) * static_cast<float>(tile);
    const float remaining = full - start;
    if (remaining >= static_cast<float>(tile))
      axis.segments.push_back({start, static_cast<float>(tile), 1.0f});
    else
      axis.segments.push_back({start, remaining, remaining / static_cast<float>(tile)});
  }
  axis.origin = -half;
  return true;
}

// An axis that is not tiled: one segment over the sprite, or over at most the image's natural size in mode 1.
Axis singleAxis(float half, int32_t mode, int32_t natural) {
  Axis axis;
  const float fraction = mode == SGWrapCrop ? naturalCrop(half, natural) : 1.0f;
  axis.segments.push_back({0.0f, 2.0f * half, fraction});
  axis.origin = -half;
  return axis;
}

bool buildAxis(bool tiled, float half, int32_t tile, int32_t mode, int32_t natural, Axis& axis) {
  if (tiled) return tile >= 1 && tiledAxis(half, tile, axis);
  axis = singleAxis(half, mode, natural);
  return true;
}

// Writes one vertex (x, y, s, t).
float* vertex(float* out, float x, float y, float s, float t) {
  out[0] = x;
  out[1] = y;
  out[2] = s;
  out[3] = t;
  return out + 4;
}

}  // namespace

SGSpriteExtent SGCroppedExtent(const SGSpriteDrawState& state) {
  SGSpriteExtent extent{state.rect.halfWidth, state.rect.halfHeight, state.image.rect};
  if (state.horizontalWrapping == SGWrapCrop) {
    const float fraction = naturalCrop(extent.halfWidth, state.image.getWidth());
    if (fraction != 1.0f) extent.rect.cropHorizontally(fraction, static_cast<SGAnchorMode>(state.horizontalAnchor));
  }
  if (state.verticalWrapping == SGWrapCrop) {
    const float fraction = naturalCrop(extent.halfHeight, state.image.getHeight());
    if (fraction != 1.0f) extent.rect.cropVertically(fraction, static_cast<SGAnchorMode>(state.verticalAnchor));
  }
  return extent;
}

bool SGUpdateTileGeometry(const SGSpriteDrawState& state, SGSpriteTileCache& cache, SGTilePlacement placement) {
  const bool tileColumns = state.horizontalWrapping == SGWrapTile;
  const bool tileRows = state.verticalWrapping == SGWrapTile;
  if ((tileColumns && state.image.width < 1) || (tileRows && state.image.height < 1)) return false;
  const SGSpriteTileKey key = SGSpriteTileKey::of(state);
  if (cache.key.matches(key) && !cache.vertices.empty()) return true;

  Axis columns, rows;
  if (!buildAxis(tileColumns, state.rect.halfWidth, state.image.width, state.horizontalWrapping,
                 state.image.getWidth(), columns) ||
      !buildAxis(tileRows, state.rect.halfHeight, state.image.height, state.verticalWrapping,
                 state.image.getHeight(), rows))
    return false;
  const double tiles = static_cast<double>(columns.segments.size()) * static_cast<double>(rows.segments.size());
  if (tiles > kMostTiles) return false;

  const float shiftX = placement == SGTilePlacement::AroundCentre ? columns.origin : 0.0f;
  const float shiftY = placement == SGTilePlacement::AroundCentre ? rows.origin : 0.0f;
  std::vector<float> vertices(static_cast<size_t>(tiles) * 6 * 4);
  float* out = vertices.data();
  for (const Segment& row : rows.segments) {
    for (const Segment& column : columns.segments) {
      SGTextureRect r = state.image.rect;
      if (column.fraction != 1.0f)
        r.cropHorizontally(column.fraction, static_cast<SGAnchorMode>(state.horizontalAnchor));
      if (row.fraction != 1.0f) r.cropVertically(row.fraction, static_cast<SGAnchorMode>(state.verticalAnchor));
      const float left = column.start + shiftX, right = left + column.length;
      const float bottom = row.start + shiftY, top = bottom + row.length;
      // bottom-left, bottom-right, top-left, bottom-right, top-left, top-right
      out = vertex(out, left, bottom, r.x0, r.y0);
      out = vertex(out, right, bottom, r.x1, r.y0);
      out = vertex(out, left, top, r.x0, r.y1);
      out = vertex(out, right, bottom, r.x1, r.y0);
      out = vertex(out, left, top, r.x0, r.y1);
      out = vertex(out, right, top, r.x1, r.y1);
    }
  }
  cache.vertices = std::move(vertices);
  cache.vertexCount = static_cast<int32_t>(tiles) * 6;
  cache.originX = columns.origin;
  cache.originY = rows.origin;
  cache.key = key;
  return true;
}
