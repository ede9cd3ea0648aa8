// Texture-rectangle flips and crops, and the image sizes derived from them.
#include <gtest/gtest.h>

#include "SGImage.h"

namespace {

// anchor is a plain int so that a value outside the anchor modes, such as 3, can be cast and
// tried.
struct CropCase {
  SGTextureRect rect;
  float fraction;
  int anchor;
  SGTextureRect expected;
};

class HorizontalCrop : public ::testing::TestWithParam<CropCase> {};

TEST_P(HorizontalCrop, KeepsTheAnchoredPart) {
  const auto& c = GetParam();
  SGTextureRect rect = c.rect;
  rect.cropHorizontally(c.fraction, static_cast<SGAnchorMode>(c.anchor));
  EXPECT_FLOAT_EQ(rect.x0, c.expected.x0);
  EXPECT_FLOAT_EQ(rect.x1, c.expected.x1);
  EXPECT_FLOAT_EQ(rect.y0, c.expected.y0);
  EXPECT_FLOAT_EQ(rect.y1, c.expected.y1);

  // The vertical form does the same on the other axis.
  SGTextureRect turned{c.rect.y0, c.rect.x0, c.rect.y1, c.rect.x1};
  turned.cropVertically(c.fraction, static_cast<SGAnchorMode>(c.anchor));
  EXPECT_FLOAT_EQ(turned.y0, c.expected.x0);
  EXPECT_FLOAT_EQ(turned.y1, c.expected.x1);
  EXPECT_FLOAT_EQ(turned.x0, c.expected.y0);
}

// Width 0.6 cropped to half keeps 0.3: anchor 2 keeps the end (0.5 to 0.8), 1 the centre (0.35 to
// 0.65), 0 the start (0.2 to 0.5); with x0 > x1 the start is x0, so anchor 0 keeps 0.8 to 0.5.
INSTANTIATE_TEST_SUITE_P(
    Anchors, HorizontalCrop,
    ::testing::Values(CropCase{{0.2f, 0, 0.8f, 1}, 0.5f, 2, {0.5f, 0, 0.8f, 1}},
                      CropCase{{0.2f, 0, 0.8f, 1}, 0.5f, 1, {0.35f, 0, 0.65f, 1}},
                      CropCase{{0.2f, 0, 0.8f, 1}, 0.5f, 0, {0.2f, 0, 0.5f, 1}},
                      CropCase{{0.2f, 0, 0.8f, 1}, 0.5f, 3, {0.2f, 0, 0.8f, 1}},    // unknown anchor
                      CropCase{{0.8f, 0, 0.2f, 1}, 0.5f, 0, {0.8f, 0, 0.5f, 1}},    // mirrored: toward its start
                      CropCase{{0.8f, 0, 0.2f, 1}, 0.5f, 2, {0.5f, 0, 0.2f, 1}}));  // and toward its end

TEST(TextureRect, FlipsAndMeasuresAbsoluteExtents) {
  SGTextureRect rect{0.25f, 0.1f, 0.75f, 0.9f};
  rect.flipHorizontally();
  rect.flipVertically();
  EXPECT_FLOAT_EQ(rect.x0, 0.75f);
  EXPECT_FLOAT_EQ(rect.x1, 0.25f);
  EXPECT_FLOAT_EQ(rect.y0, 0.9f);
  EXPECT_FLOAT_EQ(rect.y1, 0.1f);
  // After the flips x1 < x0 and y1 < y0, yet the width and height come out positive, as absolute
  // differences.
  EXPECT_FLOAT_EQ(rect.getWidth(), 0.5f);
  EXPECT_FLOAT_EQ(rect.getHeight(), 0.8f);
}

TEST(Image, SizeIsTextureSizeTimesRectangleTruncated) {
  // Sizes are the texture size times the rectangle's extent: 100 × 0.5 = 50 and 33 × 0.5 = 16.5.
  SGImage image(7, 100, 33, SGTextureRect{0.25f, 0.0f, 0.75f, 0.5f}, 1);
  EXPECT_EQ(image.width, 50);
  EXPECT_EQ(image.height, 16);  // 16.5 truncated
  image.rect.flipHorizontally();
  // Flipping swaps x0 and x1 but leaves the measured width at 50.
  EXPECT_EQ(image.getWidth(), 50);

  // A default image has no texture, zero size and premultiplied 0.
  SGImage none;
  EXPECT_EQ(none.texture, 0u);
  EXPECT_EQ(none.getWidth(), 0);
  EXPECT_EQ(none.premultiplied, 0);
}

}  // namespace
