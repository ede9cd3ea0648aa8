// The geometry and blend helpers both render managers draw with.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

#include "SGBlendMode.h"
#include "SGDrawHelpers.h"
#include "ZRGLContext.h"

namespace {

using Points = std::vector<float>;

// Sizes are compared with ASSERT first, so a length mismatch ends the test before the loop can
// index past either vector; each float then only has to land within 1e-4 of its expected value.
void expectPoints(const Points& actual, const Points& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "at " << i;
}

TEST(SinCosDegrees, ReducesModulo360) {
  struct Case {
    float degrees, sine, cosine;
  };
  // Angles are reduced modulo 360 before sine and cosine are taken: 450 gives the same as 90, and
  // 720030 is 2000 × 360 + 30, so it must give sin 30 = 0.5 and cos 30 ≈ 0.8660254.
  const Case cases[] = {{0, 0, 1}, {90, 1, 0}, {450, 1, 0}, {-90, -1, 0}, {180, 0, -1}, {720030, 0.5f, 0.8660254f}};
  for (const Case& c : cases) {
    // Both outputs start at 9, a value neither sine nor cosine can reach, so a call that leaves an
    // output unwritten fails.
    float s = 9, co = 9;
    sincos_d(c.degrees, &s, &co);
    EXPECT_NEAR(s, c.sine, 1e-5f) << c.degrees;
    EXPECT_NEAR(co, c.cosine, 1e-5f) << c.degrees;
  }
}

TEST(Rotate, CornersComeInStripOrder) {
  Points packed(8);
  // Centre (10, 20) with half-extents 3 and 2 at angle 0 and stride 0 gives packed corners in
  // strip order, top-left (7, 22), top-right (13, 22), bottom-left (7, 18), bottom-right (13, 18).
  rotate4(10, 20, 3, 2, 0, packed.data(), 0);
  expectPoints(packed, {7, 22, 13, 22, 7, 18, 13, 18});

  // A quarter turn counter-clockwise: top-left (-3, 2) goes to (-2, -3).
  rotate4(0, 0, 3, 2, 90, packed.data(), 0);
  expectPoints(packed, {-2, -3, -2, 3, 2, -3, 2, 3});
}

TEST(Rotate, StrideLeavesTheOtherFloatsAlone) {
  Points strided(4 * 4, -1.0f);
  // With a stride of 4 floats per vertex, only the first two floats of each vertex are written and
  // the other two keep the fill of -1; for centre (1, 1) and half-extents 1 the corners are (0,
  // 2), (2, 2), (0, 0) and (2, 0).
  rotate4(1, 1, 1, 1, 0, strided.data(), 4);
  expectPoints(strided, {0, 2, -1, -1, 2, 2, -1, -1, 0, 0, -1, -1, 2, 0, -1, -1});
}

TEST(Rotate, SixVerticesRepeatTheEnds) {
  Points six(6 * 2, -1.0f);
  // With stride 2 the six vertices are the strip's corners with the first and last written twice:
  // top-left, top-left, top-right, bottom-left, bottom-right, bottom-right.
  rotate6(0, 0, 1, 1, 0, six.data(), 2);
  expectPoints(six, {-1, 1, -1, 1, 1, 1, -1, -1, 1, -1, 1, -1});

  Points packed(6 * 2, -7.0f);
  // With stride 0 only the four corners are written, packed and without the repeated ends, so the
  // last four floats keep the fill of -7.
  rotate6(0, 0, 1, 1, 0, packed.data(), 0);
  expectPoints(packed, {-1, 1, 1, 1, -1, -1, 1, -1, -7, -7, -7, -7});
}

TEST(BlendMode, SetsTheFactorsOfEachMode) {
  std::string error;
  // Blend factors can only be read back from a current GL context; a failed creation writes its
  // reason into `error` for the assertion message.
  auto context = zrplatform::ZRGLContext::create(2, 4, 4, &error);
  ASSERT_TRUE(context) << error;
  struct Case {
    int mode;
    bool sourceAlpha;
    GLint source, destination;
  };
  // The source factor depends on the alpha flag in modes 0 and 2 (GL_SRC_ALPHA when set, GL_ONE
  // when not); out-of-range modes such as 99 and -1 fall back to mode 0's factors.
  const Case cases[] = {
      {0, false, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},  {0, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {1, true, GL_ONE, GL_ZERO},                  {2, true, GL_SRC_ALPHA, GL_ONE},
      {2, false, GL_ONE, GL_ONE},                  {3, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR},
      {4, true, GL_ZERO, GL_SRC_COLOR},            {99, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {-1, false, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
  };
  for (const Case& c : cases) {
    glBlendFunc(GL_DST_COLOR, GL_DST_COLOR);  // something no mode sets
    SGSetBlendMode(c.mode, c.sourceAlpha);
    GLint source = 0, destination = 0;
    // Only the RGB factors are read back and compared.
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(source, c.source) << "mode " << c.mode << " alpha " << c.sourceAlpha;
    EXPECT_EQ(destination, c.destination) << "mode " << c.mode << " alpha " << c.sourceAlpha;
  }
}

}  // namespace
