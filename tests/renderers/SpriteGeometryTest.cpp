// The crop and tile geometry both render managers draw sprites with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "SGSpriteGeometry.h"

namespace {

// An 8 × 8 texture shown whole, with the given sprite size, modes, anchors and tile size.
SGSpriteDrawState spriteState(float width, float height, int horizontal, int vertical, int tileWidth = 8,
                              int tileHeight = 8, int horizontalAnchor = 0, int verticalAnchor = 0) {
  // Tile size comes from the image's width and height, overwritten after construction so a case
  // can set a tile size that differs from the 8 × 8 texture, including 0 or a negative size.
  SGSpriteDrawState state;
  state.image = SGImage(7, 8, 8, SGTextureRect{0.0f, 0.0f, 1.0f, 1.0f}, 0);
  state.image.width = tileWidth;
  state.image.height = tileHeight;
  // The rect holds half the sprite's size. Width 20 is stored as 10, which SGCroppedExtent reports
  // as halfWidth and the tile cache as originX -10.
  state.rect = SGRect{100.0f, 50.0f, width / 2, height / 2};
  // The cases use modes 0 (stretched), 1 (cropped) and 2 (tiled), and anchors 0 (start), 1
  // (centre) and 2 (end).
  state.horizontalWrapping = horizontal;
  state.verticalWrapping = vertical;
  state.horizontalAnchor = horizontalAnchor;
  state.verticalAnchor = verticalAnchor;
  state.color = SGColor{1, 1, 1, 1};
  state.visible = true;
  return state;
}

using Vertices = std::vector<float>;

// The six vertices of tile `index`.
Vertices tile(const SGSpriteTileCache& cache, int index) {
  // Each tile is six vertices of four floats (x, y, s, t), so tile `index` starts at float index ×
  // 24.
  return Vertices(cache.vertices.begin() + index * 24, cache.vertices.begin() + (index + 1) * 24);
}

// Bottom-left, bottom-right, top-left, bottom-right, top-left, top-right, each x, y, s, t.
Vertices quad(float left, float bottom, float right, float top, SGTextureRect r) {
  // Two triangles share the bottom-right and top-left corners. (x0, y0) of the texture rect maps
  // to the bottom-left corner and (x1, y1) to the top-right.
  return {left,  bottom, r.x0, r.y0, right, bottom, r.x1, r.y0, left,  top, r.x0, r.y1,
          right, bottom, r.x1, r.y0, left,  top,    r.x0, r.y1, right, top, r.x1, r.y1};
}

TEST(TileGeometry, TilesRowByRowWithTheLastOnesCutAndCropped) {
  SGSpriteTileCache cache;
  // With 8 × 8 tiles, width 20 is 8 + 8 + 4 (three columns) and height 12 is 8 + 4 (two rows),
  // giving six tiles.
  ASSERT_TRUE(SGUpdateTileGeometry(spriteState(20, 12, 2, 2), cache, SGTilePlacement::FromCorner));
  ASSERT_EQ(cache.vertexCount, 6 * 6);  // three columns (8, 8, 4) by two rows (8, 4)
  // 36 vertices of four floats each.
  EXPECT_EQ(cache.vertices.size(), 36u * 4);
  EXPECT_EQ(tile(cache, 0), quad(0, 0, 8, 8, {0, 0, 1, 1}));
  // The last column is 4 wide, so it shows the left half of the texture (s 0 to 0.5) instead of
  // squeezing the whole tile.
  EXPECT_EQ(tile(cache, 2), quad(16, 0, 20, 8, {0, 0, 0.5f, 1}));
  // The top-right tile is cut on both axes, 4 × 4, showing s and t from 0 to 0.5.
  EXPECT_EQ(tile(cache, 5), quad(16, 8, 20, 12, {0, 0, 0.5f, 0.5f}));
  // From the corner, vertices start at 0, and the origin of minus half the size (-10, -6) places
  // them about the sprite's centre.
  EXPECT_EQ(cache.originX, -10.0f);
  EXPECT_EQ(cache.originY, -6.0f);

  SGSpriteTileCache centred;
  // Around the centre, the vertices already carry the offset: tile 0 runs from -10 to -2, while
  // the origin keeps the same -10.
  ASSERT_TRUE(SGUpdateTileGeometry(spriteState(20, 12, 2, 2), centred, SGTilePlacement::AroundCentre));
  EXPECT_EQ(tile(centred, 0), quad(-10, -6, -2, 2, {0, 0, 1, 1}));
  EXPECT_EQ(centred.originX, -10.0f);
}

TEST(TileGeometry, AnUntiledAxisIsStretchedOrCroppedToTheImage) {
  struct Case {
    const char* what;
    SGSpriteDrawState state;
    int tiles;
    Vertices first;
    float originX, originY;
  };
  // A cropped axis larger than the image keeps the image's size, so height 30 gives a tile 8 high
  // and originY -4, not -15. Cropping 4 of 8 about the centre shows t from 0.25 to 0.75. A
  // stretched axis ignores the tile size, so tile width 0 still builds.
  const Case cases[] = {
      {"tiled across, stretched up", spriteState(16, 10, 2, 0), 2, quad(0, 0, 8, 10, {0, 0, 1, 1}), -8, -5},
      {"tiled across, cropped up about the centre", spriteState(16, 4, 2, 1, 8, 8, 0, 1), 2,
       quad(0, 0, 8, 4, {0, 0.25f, 1, 0.75f}), -8, -2},
      {"tiled across, taller than the image", spriteState(16, 30, 2, 1), 2, quad(0, 0, 8, 8, {0, 0, 1, 1}), -8, -4},
      {"tiled up, cropped across to the end", spriteState(4, 16, 1, 2, 8, 8, 2, 0), 2,
       quad(0, 0, 4, 8, {0.5f, 0, 1, 1}), -2, -8},
      {"tiled up, wider than the image", spriteState(20, 16, 1, 2), 2, quad(0, 0, 8, 8, {0, 0, 1, 1}), -4, -8},
      {"tiled up with no tile width", spriteState(8, 16, 0, 2, 0, 8), 2, quad(0, 0, 8, 8, {0, 0, 1, 1}), -4, -8},
  };
  for (const Case& c : cases) {
    SGSpriteTileCache cache;
    ASSERT_TRUE(SGUpdateTileGeometry(c.state, cache, SGTilePlacement::FromCorner)) << c.what;
    EXPECT_EQ(cache.vertexCount, c.tiles * 6) << c.what;
    EXPECT_EQ(tile(cache, 0), c.first) << c.what;
    EXPECT_EQ(cache.originX, c.originX) << c.what;
    EXPECT_EQ(cache.originY, c.originY) << c.what;
  }
}

// No tile to repeat, or more tiles than can be counted: nothing is built and the sprite draws nothing.
TEST(TileGeometry, RefusesTileSizesBelowOneAndUncountableTiles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    SGSpriteDrawState state;
  };
  // Each refused size is checked against a tiled axis. The 1e6 × 1e6 case with 1 × 1 tiles would
  // need 1e12 tiles in total.
  const Case cases[] = {
      {"tile width 0", spriteState(20, 20, 2, 2, 0, 8)},
      {"tile height 0", spriteState(20, 20, 0, 2, 8, 0)},
      {"negative tile width", spriteState(20, 20, 2, 0, -8, 8)},
      {"a huge sprite", spriteState(1e30f, 8, 2, 0, 1, 8)},
      {"a huge sprite on both axes", spriteState(1e6f, 1e6f, 2, 2, 1, 1)},
      {"a NaN size", spriteState(nan, 8, 2, 0)},
  };
  for (const Case& c : cases) {
    SGSpriteTileCache cache;
    // The cache is filled beforehand so the test can show that a refusal leaves the earlier
    // vertices and count untouched.
    cache.vertexCount = 6;
    cache.vertices.assign(24, 3.0f);
    EXPECT_FALSE(SGUpdateTileGeometry(c.state, cache, SGTilePlacement::FromCorner)) << c.what;
    EXPECT_EQ(cache.vertexCount, 6) << c.what;
    EXPECT_EQ(cache.vertices, Vertices(24, 3.0f)) << c.what;
  }
}

TEST(CroppedExtent, ShowsTheImageAtItsSizeOrCropsItByTheAnchor) {
  struct Case {
    const char* what;
    SGSpriteDrawState state;
    float halfWidth, halfHeight;
    SGTextureRect rect;
  };
  // A stretched axis takes the sprite's half size and the whole texture. Cropping 6 of 8 from the
  // start shows s from 0 to 0.75, and cropping 4 to the end shows s from 0.5 to 1.
  const Case cases[] = {
      {"stretched", spriteState(20, 4, 0, 0), 10, 2, {0, 0, 1, 1}},
      {"cropped up about the centre", spriteState(20, 4, 0, 1, 8, 8, 0, 1), 10, 2, {0, 0.25f, 1, 0.75f}},
      {"larger than the image", spriteState(30, 30, 1, 1), 4, 4, {0, 0, 1, 1}},
      {"cropped across to the end", spriteState(4, 30, 1, 0, 8, 8, 2, 0), 2, 15, {0.5f, 0, 1, 1}},
      {"cropped across from the start", spriteState(6, 30, 1, 0), 3, 15, {0, 0, 0.75f, 1}},
  };
  for (const Case& c : cases) {
    const SGSpriteExtent extent = SGCroppedExtent(c.state);
    EXPECT_EQ(extent.halfWidth, c.halfWidth) << c.what;
    EXPECT_EQ(extent.halfHeight, c.halfHeight) << c.what;
    EXPECT_EQ(Vertices({extent.rect.x0, extent.rect.y0, extent.rect.x1, extent.rect.y1}),
              Vertices({c.rect.x0, c.rect.y0, c.rect.x1, c.rect.y1}))
        << c.what;
  }
}

}  // namespace
