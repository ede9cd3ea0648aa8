// Sprite geometry shared by the render managers: the crop of an axis shown at the image's natural size, and the
// tile geometry of a tiled sprite.
#pragma once

#include "SGSpriteNode.h"

// One axis of a sprite whose image keeps its natural size: when the half extent is at least half the natural
// size it becomes that, otherwise the texture rectangle is cropped on that axis by the anchor. horizontal picks
// the axis. Returns the half extent to draw.
float SGClampAxisToNaturalSize(float halfExtent, int32_t naturalSize, int32_t anchor, bool horizontal,
                               SGTextureRect& rect);

// Brings a tiled sprite's geometry (x, y, s, t a vertex, six vertices a tile, as GL_TRIANGLES) up to date with its
// draw state, building it again only when the cache's key no longer matches. centred puts the first column and
// row at minus the drawn half extents, with a zero drawing offset; otherwise they start at 0 and the drawing
// offset holds the minus half extents. False, with the cache emptied, when a tiled axis has a tile size below 1:
// there is nothing to draw.
bool SGUpdateSpriteTiles(const SGSpriteDrawState& state, bool centred, SGSpriteTileCache& cache);
