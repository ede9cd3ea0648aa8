// The off-screen context: both ES versions come up without a display, draw into their framebuffer and read back.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>

#include "ZRGLContext.h"

namespace {

// Runs once for each ES version listed in the instantiation below.
class GLContextVersions : public ::testing::TestWithParam<int> {};

TEST_P(GLContextVersions, ClearsAndReadsBackItsFramebuffer) {
  std::string error;
  // The gl calls that follow assume create leaves the new 7 × 5 context current; on failure it
  // returns an empty result and fills `error`.
  auto context = zrplatform::ZRGLContext::create(GetParam(), 7, 5, &error);
  ASSERT_TRUE(context) << error;
  EXPECT_EQ(context->esVersion(), GetParam());
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  // ES 1 expects "ES-CM 1." in the version string, ES 2 expects "OpenGL ES ".
  EXPECT_NE(strstr(version, GetParam() == 1 ? "ES-CM 1." : "OpenGL ES "), nullptr) << version;

  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(2, 1, 1, 1);  // one green texel at column 2 of row 1
  glClearColor(0.0f, 1.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  // Four bytes per texel, rows in the order glScissor counts them: the texel at (2, 1) sits at
  // byte (1 × 7 + 2) × 4 = 36.
  auto pixels = context->readPixels();
  ASSERT_EQ(pixels.size(), 7u * 5u * 4u);
  auto at = [&](int x, int y) {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 7 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(at(6, 4), (std::vector<int>{255, 0, 0, 255}));
  // Alpha 0 comes from the second clear colour, so the framebuffer keeps alpha rather than forcing
  // it opaque.
  EXPECT_EQ(at(2, 1), (std::vector<int>{0, 255, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(EsVersions, GLContextVersions, ::testing::Values(1, 2));

// The white clear runs while the second context is current; back on the first, byte 2 = 255 and
// byte 0 = 0 show its blue survived.
TEST(GLContext, TwoContextsKeepTheirOwnFramebuffers) {
  std::string error;
  auto first = zrplatform::ZRGLContext::create(2, 2, 2, &error);
  ASSERT_TRUE(first) << error;
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  auto second = zrplatform::ZRGLContext::create(1, 2, 2, &error);
  ASSERT_TRUE(second) << error;
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(first->makeCurrent());
  EXPECT_EQ(first->readPixels()[2], 255);
  EXPECT_EQ(first->readPixels()[0], 0);
}

// Version 3, version 0 and a zero width are each refused, and each fills the error text.
TEST(GLContext, RefusesUnknownVersionsAndEmptySizes) {
  for (auto [version, width, height] : {std::tuple{3, 4, 4}, std::tuple{0, 4, 4}, std::tuple{2, 0, 4}}) {
    std::string error;
    EXPECT_FALSE(zrplatform::ZRGLContext::create(version, width, height, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
