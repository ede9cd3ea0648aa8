#include "SGSpriteGeometry.h"

#include <cmath>

namespace {

// One axis of the tile layout: the tile starts along it, the extent of each and the texture fraction it shows.
struct AxisTile {
  float start;
  float extent;
  float fraction;  // 1 for a whole tile
};

// Tiles of size `tile` over `total`, the last one cut short.
std::vector<AxisTile> tilesAlong(float total, int32_t tile) {
  std::vector<AxisTile> tiles;
  const float size = static_cast<float>(tile);
  const int count = static_cast<int>(std::ceil(total / size));
  for (int i = 0; i < count; ++i) {
    float start = static_cast<float>(i) * size;
    float remaining = total - start;
    if (remaining >= size)
      tiles.push_back({start, size, 1.0f});
    else
      tiles.push_back({start, remaining, remaining / size});
  }
  return tiles;
}

// An axis that is not tiled: one span over its whole drawn extent. A cropped axis (mode 1) is clamped to the
// natural size first, cropping `rect`.
AxisTile untiledAxis(const SGSpriteDrawState& state, bool horizontal, SGTextureRect& rect) {
  const SGImage& image = state.image;
  float half = horizontal ? state.rect.halfWidth : state.rect.halfHeight;
  int32_t mode = horizontal ? state.horizontalWrapping : state.verticalWrapping;
  if (mode == SGWrapCrop) {
    half = SGClampAxisToNaturalSize(half, horizontal ? image.getWidth() : image.getHeight(),
                                    horizontal ? state.horizontalAnchor : state.verticalAnchor, horizontal, rect);
  }
  return {0.0f, 2.0f * half, 1.0f};
}

void crop(SGTextureRect& rect, float fraction, int32_t anchor, bool horizontal) {
  if (fraction >= 1.0f) return;
  if (horizontal)
    rect.cropHorizontally(fraction, static_cast<SGAnchorMode>(anchor));
  else
    rect.cropVertically(fraction, static_cast<SGAnchorMode>(anchor));
}

void appendTile(std::vector<float>& out, float x, float y, float width, float height, const SGTextureRect& t) {
  const float bl[4] = {x, y, t.x0, t.y0};
  const float br[4] = {x + width, y, t.x1, t.y0};
  const float tl[4] = {x, y + height, t.x0, t.y1};
  const float tr[4] = {x + width, y + height, t.x1, t.y1};
  for (const float* v : {bl, br, tl, br, tl, tr}) out.insert(out.end(), v, v + 4);
}

void buildTiles(const SGSpriteDrawState& state, bool centred, SGSpriteTileCache& cache) {
  const SGImage& image = state.image;
  const bool tileX = state.horizontalWrapping == SGWrapTile;
  const bool tileY = state.verticalWrapping == SGWrapTile;
  SGTextureRect base = image.rect;
  std::vector<AxisTile> columns =
      tileX ? tilesAlong(2.0f * state.rect.halfWidth, image.width) : std::vector{untiledAxis(state, true, base)};
  std::vector<AxisTile> rows =
      tileY ? tilesAlong(2.0f * state.rect.halfHeight, image.height) : std::vector{untiledAxis(state, false, base)};
  const float originX = -(tileX ? state.rect.halfWidth : columns.front().extent / 2.0f);
  const float originY = -(tileY ? state.rect.halfHeight : rows.front().extent / 2.0f);
  const float shiftX = centred ? originX : 0.0f;
  const float shiftY = centred ? originY : 0.0f;

  cache.vertices.clear();
  for (const AxisTile& row : rows) {
    for (const AxisTile& column : columns) {
      SGTextureRect rect = base;
      crop(rect, column.fraction, state.horizontalAnchor, true);
      crop(rect, row.fraction, state.verticalAnchor, false);
      appendTile(cache.vertices, shiftX + column.start, shiftY + row.start, column.extent, row.extent, rect);
    }
  }
  cache.vertexCount = static_cast<int32_t>(cache.vertices.size() / 4);
  cache.originX = centred ? 0.0f : originX;
  cache.originY = centred ? 0.0f : originY;
}

}  // namespace

float SGClampAxisToNaturalSize(float halfExtent, int32_t naturalSize, int32_t anchor, bool horizontal,
                               SGTextureRect& rect) {
  const float naturalHalf = static_cast<float>(naturalSize) / 2.0f;
  if (naturalHalf <= 0.0f) return 0.0f;  // an image with no extent on this axis shows nothing of it
  if (halfExtent >= naturalHalf) return naturalHalf;
  crop(rect, halfExtent / naturalHalf, anchor, horizontal);
  return halfExtent;
}

bool SGUpdateSpriteTiles(const SGSpriteDrawState& state, bool centred, SGSpriteTileCache& cache) {
  // The tile size comes from the scripts and defaults to 0; a tile below one pixel would make the tile count
  // infinite or negative.
  if ((state.horizontalWrapping == SGWrapTile && state.image.width < 1) ||
      (state.verticalWrapping == SGWrapTile && state.image.height < 1)) {
    cache = SGSpriteTileCache{};
    return false;
  }
  SGSpriteTileKey key = SGSpriteTileKey::of(state);
  if (cache.vertexCount > 0 && key.matches(cache.key)) return true;
  buildTiles(state, centred, cache);
  cache.key = key;
  return true;
}
