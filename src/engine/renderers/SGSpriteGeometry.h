// Sprite geometry shared by the OpenGL ES 1.1 and 2.0 render managers: the crops of wrap mode 1 and the tile
// geometry of wrap mode 2, kept in the sprite's tile cache.
#pragma once

#include "SGSpriteNode.h"

// What a sprite shows when an axis in wrap mode 1 (crop) is drawn: its half size and texture rectangle.
struct SGSpriteExtent {
  float halfWidth;
  float halfHeight;
  SGTextureRect rect;
};

// For each axis in mode 1: a sprite at least as large as half the image's natural size shrinks to it (the image
// shows at its own size); a smaller one crops the rectangle to its share of it, by the axis's anchor. Other axes
// keep the sprite's half size and the whole rectangle (stretched).
SGSpriteExtent SGCroppedExtent(const SGSpriteDrawState& state);

// Where tile vertices are placed: from (0, 0), to be drawn translated by the cache's origin, or already moved by
// the origin so that they lie around the sprite's centre.
enum class SGTilePlacement { FromCorner, AroundCentre };

// Brings the sprite's tile geometry up to date: rebuilt only when the half size, tile size, texture or texture
// rectangle differ from what it was built from. Six vertices (x, y, s, t) per tile, the last column and row cut
// short and cropped by the anchors. Answers false, leaving the cache alone, when a tiled axis has a tile size
// below 1 (there is no tile to repeat) or the tile count is beyond what an int holds; the sprite then draws
// nothing.
bool SGUpdateTileGeometry(const SGSpriteDrawState& state, SGSpriteTileCache& cache, SGTilePlacement placement);
