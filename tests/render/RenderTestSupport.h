// Helpers for the image tests: an off-screen ES 2.0 context shared by a test suite, drawing a texture back into
// pixels, and image files written with FreeImage or as containers.
#pragma once

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZRGLContext.h"

namespace zrtest {

using Pixel = std::array<uint8_t, 4>;  // R, G, B, A

// Suites whose tests need a current OpenGL ES 2.0 context (64 × 64).
class GLTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  // Draws `texture` over a width × height viewport, sampling texel centres, and reads the pixels back: one pixel
  // per texel, texture row 0 first.
  static std::vector<Pixel> drawTexture(uint32_t texture, int width, int height);
  // The texels of an RGBA texture of any size, read through a framebuffer it is attached to: row 0 first.
  static std::vector<Pixel> readTexture(uint32_t texture, int width, int height);
  // How many texture names are in use (glIsTexture) in the current context: a leak check.
  static int liveTextureCount();

  static std::unique_ptr<zrplatform::ZRGLContext> s_context;
};

// A 32-bit FreeImage bitmap whose pixels, bottom row first, are `pixels` (R, G, B, A).
FIBITMAP* makeBitmap32(int width, int height, const std::vector<Pixel>& pixels);
// Saves `bitmap` (then unloads it) as `name` under `dir`; returns the path.
std::string saveBitmap(const TempDir& dir, const std::string& name, FIBITMAP* bitmap, FREE_IMAGE_FORMAT format,
                       int flags = 0);

// A "zrimage" container of the given header size over `pixels` compressed with zlib.
std::string containerBytes(uint32_t width, uint32_t height, const std::string& pixels);

}  // namespace zrtest
