// Trimming a sprite's quad to the part of its texture outside the clear margins.
#include <gtest/gtest.h>

#include <optional>

#include "SGClearMarginTrim.h"

namespace {

// Each margin of m texels moves its edge m - 0.5 texels inward, in texture coordinates and in the
// quad; e.g. twice the size (64 units over 32 texels) turns a 1-texel margin into a 1-unit cut
// (-31) and a 3-texel margin into 2.5 units (13.5, coordinate 29.5 / 32).
TEST(ClearMarginTrim, CutsHalfATexelIntoEachMarginOnEitherAxisAndMirror) {
  const SGTextureRect whole{0, 0, 1, 1};
  const struct {
    const char* what;
    float halfWidth, halfHeight;
    SGTextureRect rect;
    SGClearMargins margins;
    SGQuadExtent expected;
  } cases[] = {
      {"no margins", 16, 16, whole, {}, {-16, -16, 16, 16, whole}},
      {"a border of one texel", 16, 16, whole, {1, 1, 1, 1}, {-15.5f, -15.5f, 15.5f, 15.5f, {0.5f / 32, 0.5f / 32, 31.5f / 32, 31.5f / 32}}},
      {"twice the texture's size", 32, 16, whole, {1, 0, 0, 3}, {-31, -16, 32, 13.5f, {0.5f / 32, 0, 1, 29.5f / 32}}},
      // Mirrored: coordinate 0 is at the right, so the first columns' margin cuts the right-hand side.
      {"mirrored", 16, 16, {1, 0, 0, 1}, {2, 0, 0, 0}, {-16, -16, 14.5f, 16, {1, 0, 1.5f / 32, 1}}},
      {"a part of the texture inside the margins", 8, 8, {0.25f, 0.25f, 0.75f, 0.75f}, {1, 1, 1, 1},
       {-8, -8, 8, 8, {0.25f, 0.25f, 0.75f, 0.75f}}},
      {"a constant coordinate outside the margins", 16, 16, {0.5f, 0, 0.5f, 1}, {1, 1, 0, 0},
       {-16, -16, 16, 16, {0.5f, 0, 0.5f, 1}}},
  };
  for (const auto& c : cases) {
    // The result is empty when nothing of the quad remains, and otherwise holds the trimmed quad
    // edges and texture rectangle.
    const std::optional<SGQuadExtent> extent = SGTrimToClearMargins(c.halfWidth, c.halfHeight, c.rect, 32, 32, c.margins);
    ASSERT_TRUE(extent) << c.what;
    const SGQuadExtent& e = *extent;
    EXPECT_FLOAT_EQ(e.left, c.expected.left) << c.what;
    EXPECT_FLOAT_EQ(e.bottom, c.expected.bottom) << c.what;
    EXPECT_FLOAT_EQ(e.right, c.expected.right) << c.what;
    EXPECT_FLOAT_EQ(e.top, c.expected.top) << c.what;
    EXPECT_FLOAT_EQ(e.rect.x0, c.expected.rect.x0) << c.what;
    EXPECT_FLOAT_EQ(e.rect.y0, c.expected.rect.y0) << c.what;
    EXPECT_FLOAT_EQ(e.rect.x1, c.expected.rect.x1) << c.what;
    EXPECT_FLOAT_EQ(e.rect.y1, c.expected.rect.y1) << c.what;
  }
}

// With every margin covering all 32 texels no sampled texel remains, so the result is empty.
TEST(ClearMarginTrim, LeavesNothingWhereOnlyClearTexelsAreSampled) {
  const SGClearMargins clear{32, 32, 32, 32};
  EXPECT_FALSE(SGTrimToClearMargins(16, 16, {0, 0, 1, 1}, 32, 32, clear));
  // A part of the texture lying within one margin.
  EXPECT_FALSE(SGTrimToClearMargins(4, 4, {0, 0, 0.1f, 1}, 32, 32, SGClearMargins{4, 0, 0, 0}));
  // A constant coordinate of 0.05 lies 1.6 texels in, inside the margin, so that column is clear
  // and nothing remains.
  EXPECT_FALSE(SGTrimToClearMargins(4, 4, {0.05f, 0, 0.05f, 1}, 32, 32, SGClearMargins{4, 0, 0, 0}));
}

}  // namespace
