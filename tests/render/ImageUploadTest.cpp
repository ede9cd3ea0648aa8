// Baking buffers into textures and reading the texels back, on a real OpenGL ES 2.0 context.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>

#include "RenderTestSupport.h"
#include "SGImageProcessor.h"
#include "SGRendererSwitch.h"

namespace {

using zrtest::Pixel;

// A fixture only, which gets GLTest's shared ES 2.0 context made current before each test.
class ImageUpload : public zrtest::GLTest {};

// Builds a buffer of the given size and format and fills it from `bytes`, whose length must equal
// the buffer's own computed size; the EXPECT flags a case whose byte string does not fit its
// width, height and format.
std::unique_ptr<SGImageBuffer> bufferOf(int width, int height, SGImageBuffer::Format format, const std::string& bytes) {
  auto buffer = std::make_unique<SGImageBuffer>(width, height, format);
  EXPECT_EQ(buffer->size, bytes.size());
  memcpy(buffer->data, bytes.data(), bytes.size());
  return buffer;
}

std::string words(std::initializer_list<uint16_t> values) {
  std::string bytes;
  // Appends each value's two bytes in host byte order, so the 16-bit formats read them back as the
  // same values.
  for (uint16_t v : values) bytes.append(reinterpret_cast<const char*>(&v), 2);
  return bytes;
}

struct UploadCase {
  const char* name;
  int width;
  int height;
  SGImageBuffer::Format format;
  std::string bytes;
  std::vector<Pixel> expected;  // texels as drawn, row 0 first
};

// Names a failing case by its label instead of gtest's byte dump of the struct.
void PrintTo(const UploadCase& c, std::ostream* out) { *out << c.name; }


class UploadFormats : public zrtest::GLTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(UploadFormats, TexelsMatchThePixels) {
  const auto& c = GetParam();
  auto buffer = bufferOf(c.width, c.height, c.format, c.bytes);
  buffer->bake();
  ASSERT_NE(buffer->texture, 0u);
  // bake must upload without leaving a GL error behind.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), buffer->texture);  // left bound
  // The viewport equals the texture size, so each texel lands on one pixel, and since drawTexture
  // turns blending off, alpha is compared too.
  EXPECT_EQ(drawTexture(buffer->texture, c.width, c.height), c.expected);
  buffer->freeImage();
}

// The 16-bit cases widen each field: a 4-bit field becomes its value times 17, so 0x4 gives 68,
// and in 0x1234 the lowest nibble is red and the highest is alpha; in RGB555 the low five bits are
// red and alpha reads 255.
INSTANTIATE_TEST_SUITE_P(
    Formats, UploadFormats,
    ::testing::Values(
        UploadCase{"Rgba8888", 2, 2, SGImageBuffer::RGBA8888,
                   std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x01\x02\x03\xff\xfe\xfd\xfc\x00", 16),
                   {{0x10, 0x20, 0x30, 0x40}, {0x50, 0x60, 0x70, 0x80}, {1, 2, 3, 255}, {0xfe, 0xfd, 0xfc, 0}}},
        // Three texels a row: rows of odd length must not be read with GL's default 4-byte row alignment.
        UploadCase{"Alpha8OddWidth", 3, 2, SGImageBuffer::A8, std::string("\x00\x40\x80\xc0\xff\x01", 6),
                   {{0, 0, 0, 0}, {0, 0, 0, 0x40}, {0, 0, 0, 0x80}, {0, 0, 0, 0xc0}, {0, 0, 0, 0xff}, {0, 0, 0, 1}}},
        UploadCase{"Rgba4444", 3, 1, SGImageBuffer::RGBA4444, words({0xF00F, 0x80F0, 0x1234}),
                   {{255, 0, 0, 255}, {0, 255, 0, 136}, {68, 51, 34, 17}}},
        UploadCase{"Rgb555", 3, 1, SGImageBuffer::RGB555, words({0x001F, 0x03E0, 0x7C00}),
                   {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageUpload, ImportedPngReadsBackPremultiplied) {
  zrtest::TempDir dir;
  std::string path = zrtest::saveBitmap(
      dir, "hero.png",
      zrtest::makeBitmap32(3, 2, {{200, 10, 10, 100}, {0, 255, 0, 255}, {1, 2, 3, 4},
                                  {90, 80, 70, 0}, {0, 0, 255, 255}, {255, 255, 255, 255}}),
      FIF_PNG);
  // The PNG holds straight alpha, but the expected texels are premultiplied: red 200 at alpha 100
  // becomes 200 × 100 / 255 ≈ 78.4, read back as 78, and green 10 gives 3.9, read back as 3.
  auto buffer = SGImageProcessor().import(path, 0, false);
  ASSERT_TRUE(buffer);
  buffer->bake();
  SGImage image = *buffer;  // what an asset keeps once the pixels are gone
  // Dropping the buffer before drawing shows that the texture stays with the copied image, not
  // with the buffer's pixels.
  buffer.reset();
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.premultiplied, 1);
  EXPECT_EQ(drawTexture(image.texture, 3, 2),
            (std::vector<Pixel>{{78, 3, 3, 100}, {0, 255, 0, 255}, {0, 0, 0, 4},
                                {0, 0, 0, 0}, {0, 0, 255, 255}, {255, 255, 255, 255}}));
  image.freeImage();
}

TEST_F(ImageUpload, ContainerReadsBackExactly) {
  zrtest::TempDir dir;
  std::string pixels("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
  // A zrimage container of 2 × 1 RGBA bytes; unlike the PNG, its pixels come back exactly as
  // written, with no premultiplying.
  std::string path = dir.write("pair.zrimage", zrtest::containerBytes(2, 1, pixels));
  auto buffer = SGImageProcessor().import(path, 0, false);
  ASSERT_TRUE(buffer);
  buffer->bake();
  EXPECT_EQ(drawTexture(buffer->texture, 2, 1), (std::vector<Pixel>{{0x11, 0x22, 0x33, 0x44}, {0x55, 0x66, 0x77, 0x88}}));
  buffer->freeImage();
}

// Filled by the deletion handler; it is global so the handler's lambda needs no capture.
std::vector<uint32_t> g_deleted;

TEST_F(ImageUpload, FreeImageDeletesTheTextureAndTellsTheEs2Renderer) {
  SGSetTextureDeletedHandler([](uint32_t texture) { g_deleted.push_back(texture); });
  auto buffer = bufferOf(1, 1, SGImageBuffer::RGBA8888, std::string(4, '\x7f'));
  // The same buffer is baked on each pass, after the previous pass freed its texture through a
  // copy.
  for (bool es2 : {false, true}) {
    g_deleted.clear();
    ZRShouldUseGLES2 = es2;
    buffer->bake();
    GLuint name = buffer->texture;
    ASSERT_TRUE(glIsTexture(name));
    SGImage image = *buffer;
    image.freeImage();
    EXPECT_EQ(image.texture, 0u);
    EXPECT_FALSE(glIsTexture(name));
    // The handler hears of the deletion only while ZRShouldUseGLES2 is set; the other path deletes
    // the texture without calling it.
    EXPECT_EQ(g_deleted, es2 ? std::vector<uint32_t>{name} : std::vector<uint32_t>{});
  }
  // The switch and the handler are set back to off and null so they do not carry into later tests.
  ZRShouldUseGLES2 = false;
  SGSetTextureDeletedHandler(nullptr);
}

// Uploads work the same under an OpenGL ES 1.1 context, as scenes built before the game view draw with one.
TEST(ImageUploadEs1, TexelsMatchThePixels) {
  std::string error;
  // A 4 × 4 context of version 1. drawTexture needs shaders, which ES 1.1 lacks, hence the
  // framebuffer read below.
  auto context = zrplatform::ZRGLContext::create(1, 4, 4, &error);
  ASSERT_TRUE(context) << error;
  auto buffer = bufferOf(2, 1, SGImageBuffer::RGBA8888, std::string("\x01\x02\x03\x04\xf0\xe0\xd0\xc0", 8));
  buffer->bake();
  ASSERT_NE(buffer->texture, 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Read the texture back through a framebuffer it is attached to.
  auto gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffersOES"));
  // Framebuffer objects are only an OES extension in ES 1.1, so the entry points are looked up at
  // run time; the ES 2.0 pointer types and enums match their OES counterparts.
  auto bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebufferOES"));
  auto attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(eglGetProcAddress("glFramebufferTexture2DOES"));
  auto remove = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(eglGetProcAddress("glDeleteFramebuffersOES"));
  // Without the extension the readback cannot work, so the test stops here.
  ASSERT_TRUE(gen && bind && attach && remove);
  GLuint framebuffer = 0;
  gen(1, &framebuffer);
  bind(GL_FRAMEBUFFER, framebuffer);
  attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, buffer->texture, 0);
  std::vector<Pixel> texels(2);
  // Two texels of 4 bytes make a single row, so pack alignment cannot pad it.
  glReadPixels(0, 0, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(texels, (std::vector<Pixel>{{1, 2, 3, 4}, {0xf0, 0xe0, 0xd0, 0xc0}}));
  remove(1, &framebuffer);
  buffer->freeImage();
}

TEST(ImageBuffer, SizesThatDoNotFitAreNotAllocated) {
  SGImageBuffer wraps(65536, 65536, SGImageBuffer::RGBA8888);  // 2^34 bytes: zero in 32 bits
  EXPECT_EQ(wraps.data, nullptr);
  EXPECT_EQ(wraps.size, 0u);
  wraps.bake();  // nothing to upload, and no GL call made
  EXPECT_EQ(wraps.texture, 0u);

  SGImageBuffer small(3, 5, SGImageBuffer::RGBA4444);
  EXPECT_NE(small.data, nullptr);
  // 3 × 5 texels at two bytes each is 30 bytes.
  EXPECT_EQ(small.size, 30u);
  EXPECT_EQ(small.width, 3);
  EXPECT_EQ(small.height, 5);
  // The texture rect spans the whole buffer, so x1 and y1 are 1.
  EXPECT_FLOAT_EQ(small.rect.x1, 1.0f);
  EXPECT_FLOAT_EQ(small.rect.y1, 1.0f);
}

}  // namespace
