// Textures of raw pixels and of cairo image surfaces, their description, and the fixed-function drawing.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "Texture2D.h"
#include "ZRCairoSurface.h"

namespace {

using zrtest::GLTest;
using zrtest::LogCapture;
using zrtest::Pixel;

// Reads which texture is bound to GL_TEXTURE_2D, so a test can check that an upload put back the
// binding it found (m_bound) rather than leaving its own texture or 0 bound.
GLuint boundTexture() {
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  return static_cast<GLuint>(bound);
}

class Texture2DTest : public GLTest {
 protected:
  // Binding a freshly generated name before each test gives the binding checks a non-zero value
  // that no upload could produce by chance.
  void SetUp() override {
    GLTest::SetUp();
    glGenTextures(1, &m_bound);
    glBindTexture(GL_TEXTURE_2D, m_bound);
  }
  // Deletes every texture recorded by keep() and then m_bound; Texture2D does not delete its
  // texture itself, as ReleasingTheObjectLeavesItsTextureAlive shows.
  void TearDown() override {
    for (GLuint name : m_made) glDeleteTextures(1, &name);
    glDeleteTextures(1, &m_bound);
  }
  // Only non-zero names are recorded, so a failed upload adds nothing to delete.
  void keep(const Texture2D& texture) {
    if (texture.name()) m_made.push_back(texture.name());
  }

  GLuint m_bound = 0;  // bound before each test: the uploads must leave it bound
  std::vector<GLuint> m_made;
};

TEST_F(Texture2DTest, RawDataUploadsEachFormatAndKeepsTheBinding) {
  struct Case {
    Texture2D::PixelFormat format;
    std::vector<uint8_t> bytes;
    std::vector<Pixel> expected;  // as sampled by a shader; rows of 3 texels (not a multiple of 4 bytes)
  };
  // Splits a 16-bit value low byte first, e.g. 0xF800 becomes {0x00, 0xF8}, the order a
  // little-endian GL reads an unsigned short in.
  auto word = [](uint16_t w) { return std::vector<uint8_t>{static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)}; };
  std::vector<uint8_t> rgb565;
  // Pure red, green, blue, white, black and magenta in 5-6-5; each full channel (31 or 63) must
  // sample as 255, which the expected pixels check.
  for (uint16_t w : {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0xF81F}) {
    auto bytes = word(w);
    rgb565.insert(rgb565.end(), bytes.begin(), bytes.end());
  }
  const Case cases[] = {
      {Texture2D::RGBA8888,
       {1, 2, 3, 4, 250, 240, 230, 220, 9, 8, 7, 6, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120},
       {{1, 2, 3, 4}, {250, 240, 230, 220}, {9, 8, 7, 6}, {10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}}},
      {Texture2D::RGB565,
       rgb565,
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255},
        {255, 0, 255, 255}}},
      {Texture2D::A8, {0, 128, 255, 1, 2, 3}, {{0, 0, 0, 0}, {0, 0, 0, 128}, {0, 0, 0, 255}, {0, 0, 0, 1},
                                               {0, 0, 0, 2}, {0, 0, 0, 3}}},
  };
  // Each format is uploaded as 3 × 2 texels with a 2 × 1 content size, so maxS = 2 / 3 and maxT =
  // 1 / 2; the 5-6-5 rows are 6 bytes and the A8 rows 3 bytes, which GL's default unpack alignment
  // of 4 would misread as padded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Without this rebind the binding check below would compare against whatever drawTexture left
    // bound, not against m_bound.
    glBindTexture(GL_TEXTURE_2D, m_bound);  // drawing the last case bound its texture
    Texture2D texture;
    ASSERT_TRUE(texture.initWithData(c.bytes.data(), c.format, 3, 2, Texture2D::Size{2.0, 1.0}));
    keep(texture);
    EXPECT_EQ(boundTexture(), m_bound);
    EXPECT_NE(texture.name(), 0u);
    EXPECT_EQ(texture.pixelFormat(), c.format);
    EXPECT_EQ(texture.pixelsWide(), 3u);
    EXPECT_EQ(texture.pixelsHigh(), 2u);
    EXPECT_FLOAT_EQ(texture.maxS(), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(texture.maxT(), 0.5f);
    EXPECT_EQ(drawTexture(texture.name(), 3, 2), c.expected);
  }
}

TEST_F(Texture2DTest, InvalidFormatsAndRefusedUploadsLeaveNoTexture) {
  std::vector<uint8_t> pixels(16, 0xFF);
  // None of 0, 4 and -1 is accepted as a format; each must fail, log "Invalid pixel format", leave
  // the name 0, create no GL texture and keep the binding.
  for (int format : {0, 4, -1}) {
    LogCapture log;
    int before = liveTextureCount();
    Texture2D texture;
    EXPECT_FALSE(texture.initWithData(pixels.data(), static_cast<Texture2D::PixelFormat>(format), 2, 2, {2.0, 2.0}));
    EXPECT_EQ(texture.name(), 0u);
    EXPECT_TRUE(log.contains("Invalid pixel format")) << format;
    EXPECT_EQ(liveTextureCount(), before);
    EXPECT_EQ(boundTexture(), m_bound);
  }
  // GL refuses a texture wider than its largest: nothing is kept and no success reported.
  uint32_t tooWide = Texture2D::largestTextureSide() * 2;
  // Guards the doubling: a zero limit, or one whose double wraps to 0, would make the next upload
  // a zero-width case instead of an oversized one.
  ASSERT_GT(tooWide, 0u);
  // One row of RGBA bytes, 4 per texel, twice as wide as GL accepts.
  std::vector<uint8_t> row(static_cast<size_t>(tooWide) * 4, 0xFF);
  int before = liveTextureCount();
  Texture2D texture;
  EXPECT_FALSE(texture.initWithData(row.data(), Texture2D::RGBA8888, tooWide, 1, {1.0, 1.0}));
  EXPECT_EQ(texture.name(), 0u);
  EXPECT_EQ(liveTextureCount(), before);
  EXPECT_EQ(boundTexture(), m_bound);
}

// Destroying a Texture2D does not delete its GL texture, so this test deletes the name itself.
TEST_F(Texture2DTest, ReleasingTheObjectLeavesItsTextureAlive) {
  GLuint name = 0;
  {
    Texture2D texture;
    const uint8_t pixel[4] = {1, 2, 3, 4};
    ASSERT_TRUE(texture.initWithData(pixel, Texture2D::RGBA8888, 1, 1, {1.0, 1.0}));
    name = texture.name();
  }
  glBindTexture(GL_TEXTURE_2D, name);  // glIsTexture answers for names that hold a texture
  EXPECT_TRUE(glIsTexture(name));
  glDeleteTextures(1, &name);
}

TEST_F(Texture2DTest, DescriptionNamesTheTextureItsSizeAndCoordinates) {
  std::vector<uint8_t> pixels(128 * 32 * 4, 0);
  Texture2D texture;
  // Content 100 × 20 in 128 × 32 texels gives maxS = 100 / 128 = 0.78125 and maxT = 20 / 32 =
  // 0.625, written as 0.78 and 0.62.
  ASSERT_TRUE(texture.initWithData(pixels.data(), Texture2D::RGBA8888, 128, 32, {100.0, 20.0}));
  keep(texture);
  // The first field is matched as any eight uppercase hex digits, since its value varies from run
  // to run.
  std::string expected = "<Texture2D = [0-9A-F]{8} \\| Name = " + std::to_string(texture.name()) +
                         " \\| Dimensions = 128x32 \\| Coordinates = \\(0\\.78, 0\\.62\\)>";
  EXPECT_TRUE(std::regex_match(texture.description(), std::regex(expected))) << texture.description();
}

TEST(Texture2DSizes, PowersOfTwoRoundUp) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 0},   {1, 1},     {2, 2},           {3, 4},
                                                 {100, 128}, {128, 128}, {129, 256},     {2049, 4096},
                                                 {1u << 31, 1u << 31},   {(1u << 31) + 1, 0}};
  // 0 maps to 0 and exact powers map to themselves; 2^31 + 1 has no power of two above it in 32
  // bits, so the expected result is 0.
  for (auto [value, expected] : cases) EXPECT_EQ(Texture2D::powerOfTwoAtLeast(value), expected) << value;
}

// A cairo image surface of `format` whose rows, top first, hold `bytes` (each row padded to the stride).
ZRSurfacePtr surfaceOf(cairo_format_t format, int width, int height, const std::vector<uint8_t>& bytes) {
  // cairo requires a flush before its pixel data is written directly and mark_dirty afterwards, so
  // the writes are seen by later cairo use.
  ZRSurfacePtr surface(cairo_image_surface_create(format, width, height));
  cairo_surface_flush(surface.get());
  uint8_t* data = cairo_image_surface_get_data(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  // bytes must split into height equal rows, each no longer than the stride; e.g. the A1 case has
  // 2 bytes over 2 rows, one byte per row.
  size_t rowBytes = bytes.size() / height;
  for (int y = 0; y < height; ++y) memcpy(data + y * stride, bytes.data() + y * rowBytes, rowBytes);
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// cairo's 32-bit pixels as little-endian bytes: B, G, R, A (or x).
std::vector<uint8_t> pixels32(const std::vector<std::array<uint8_t, 4>>& bgra) {
  std::vector<uint8_t> bytes;
  for (const auto& p : bgra) bytes.insert(bytes.end(), p.begin(), p.end());
  return bytes;
}

// Textures are filled from the image's bottom row up, so texture row 0 holds the last image row;
// e.g. the 2 × 2 A8 image 10, 20 / 30, 40 samples as 30, 40, 10, 20.
TEST_F(Texture2DTest, ImagesBecomeTexturesBottomRowFirst) {
  struct Case {
    const char* name;
    cairo_format_t format;
    int width, height;
    std::vector<uint8_t> bytes;  // top row first
    Texture2D::PixelFormat expectedFormat;
    uint32_t pixelsWide, pixelsHigh;
    std::vector<Pixel> expected;  // sampled, texture row 0 first
  };
  const Case cases[] = {
      // Premultiplied colours with alpha stay as they are.
      {"ARGB32", CAIRO_FORMAT_ARGB32, 2, 2,
       pixels32({{0, 0, 255, 255}, {0, 255, 0, 255}, {64, 0, 0, 128}, {0, 0, 0, 0}}), Texture2D::RGBA8888, 2, 2,
       {{0, 0, 64, 128}, {0, 0, 0, 0}, {255, 0, 0, 255}, {0, 255, 0, 255}}},
      // Opaque images become 5-6-5 texels; three columns round up to four, the fourth left empty (black).
      {"RGB24", CAIRO_FORMAT_RGB24, 3, 1, pixels32({{0, 0, 255, 0}, {255, 255, 255, 0}, {0, 255, 0, 0}}),
       Texture2D::RGB565, 4, 1, {{255, 0, 0, 255}, {255, 255, 255, 255}, {0, 255, 0, 255}, {0, 0, 0, 255}}},
      // Masks become alpha-only texels.
      {"A8", CAIRO_FORMAT_A8, 2, 2, {10, 20, 30, 40}, Texture2D::A8, 2, 2,
       {{0, 0, 0, 30}, {0, 0, 0, 40}, {0, 0, 0, 10}, {0, 0, 0, 20}}},
      {"A1", CAIRO_FORMAT_A1, 1, 2, {0x01, 0x00}, Texture2D::A8, 1, 2, {{0, 0, 0, 0}, {0, 0, 0, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glBindTexture(GL_TEXTURE_2D, m_bound);
    ZRSurfacePtr surface = surfaceOf(c.format, c.width, c.height, c.bytes);
    Texture2D texture;
    ASSERT_TRUE(texture.initWithImage(surface.get()));
    keep(texture);
    EXPECT_EQ(texture.pixelFormat(), c.expectedFormat);
    EXPECT_EQ(texture.pixelsWide(), c.pixelsWide);
    EXPECT_EQ(texture.pixelsHigh(), c.pixelsHigh);
    // contentSize keeps the image's own size even where pixelsWide is rounded up, as with 3
    // columns in 4 texels.
    EXPECT_EQ(texture.contentSize().width, c.width);
    EXPECT_EQ(texture.contentSize().height, c.height);
    EXPECT_EQ(boundTexture(), m_bound);
    EXPECT_EQ(drawTexture(texture.name(), static_cast<int>(c.pixelsWide), static_cast<int>(c.pixelsHigh)),
              c.expected);
  }
}

// An ARGB32 surface of the given size painted fully opaque red.
ZRSurfacePtr opaqueRed(int width, int height) {
  ZRSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_source_rgba(cr, 1.0, 0.0, 0.0, 1.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

// Expected results halve both sides together until neither exceeds 2048: 3000 × 3 halves once to
// 1500 × 1.5 in 2048 × 2 texels, 5000 × 1 twice to 1250 × 0.25, 1 × 4097 twice (2048.5 still
// exceeds 2048) to 0.25 × 1024.25.
TEST_F(Texture2DTest, LargeImagesAreHalvedUntilTheyFit) {
  struct Case {
    int width, height;
    uint32_t pixelsWide, pixelsHigh;
    double contentWidth, contentHeight;
  };
  for (Case c : {Case{3000, 3, 2048, 2, 1500.0, 1.5}, Case{5000, 1, 2048, 1, 1250.0, 0.25},
                 Case{2048, 2048, 2048, 2048, 2048.0, 2048.0}, Case{1, 4097, 1, 2048, 0.25, 1024.25}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ZRSurfacePtr surface = opaqueRed(c.width, c.height);
    Texture2D texture;
    ASSERT_TRUE(texture.initWithImage(surface.get()));
    keep(texture);
    EXPECT_EQ(texture.pixelsWide(), c.pixelsWide);
    EXPECT_EQ(texture.pixelsHigh(), c.pixelsHigh);
    EXPECT_DOUBLE_EQ(texture.contentSize().width, c.contentWidth);
    EXPECT_DOUBLE_EQ(texture.contentSize().height, c.contentHeight);
    // maxS and maxT are content over texel counts, so content that fits its rounded-up texture
    // gives at most 1.
    EXPECT_LE(texture.maxS(), 1.0f);
    EXPECT_LE(texture.maxT(), 1.0f);
  }
}

TEST_F(Texture2DTest, AHalvedImageStartsAtTheBottomRow) {
  // 3000 × 3 halves to 1500 × 1.5 in a 2048 × 2 texture: row 0 is covered, row 1 half, columns past 1500 not.
  ZRSurfacePtr surface = opaqueRed(3000, 3);
  Texture2D texture;
  ASSERT_TRUE(texture.initWithImage(surface.get()));
  keep(texture);
  // readTexture returns texels row-major from texture row 0, so index 2048 + 700 is row 1, column
  // 700.
  auto texels = readTexture(texture.name(), 2048, 2);
  EXPECT_EQ(texels[700], (Pixel{255, 0, 0, 255}));
  // Row 1 is only half covered by the 1.5-row content, so its alpha lies strictly between 64 and
  // 192 rather than at 0 or 255.
  EXPECT_GT(texels[2048 + 700][3], 64);
  EXPECT_LT(texels[2048 + 700][3], 192);
  EXPECT_EQ(texels[1600][3], 0);
}

TEST_F(Texture2DTest, UnusableImagesAreNull) {
  // A negative width gives cairo's error surface instead of a null pointer.
  ZRSurfacePtr failed(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, 4));  // an error surface
  ZRSurfacePtr empty(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0));
  ZRSurfacePtr recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
  // Null, an error surface, a 0 × 0 image and a non-image recording surface must each log "Image
  // is Null" exactly once, keep the name 0 and create no texture.
  for (cairo_surface_t* image : {static_cast<cairo_surface_t*>(nullptr), failed.get(), empty.get(), recording.get()}) {
    LogCapture log;
    int before = liveTextureCount();
    Texture2D texture;
    EXPECT_FALSE(texture.initWithImage(image));
    EXPECT_EQ(texture.name(), 0u);
    EXPECT_EQ(log.count("Image is Null"), 1u);
    EXPECT_EQ(liveTextureCount(), before);
  }
}

// Fixed-function drawing needs an OpenGL ES 1.1 context with texturing and both arrays enabled.
class Texture2DDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // drawn() and at() read the framebuffer as 8 × 8 pixels, 64 in all.
    m_context = zrplatform::ZRGLContext::create(1, 8, 8, &error);
    ASSERT_TRUE(m_context) << error;
    using EnableClientState = void (*)(GLenum);
    // glEnableClientState is a fixed-function entry point with no declaration in the ES 2 header,
    // so it is fetched through EGL.
    auto enableClientState = reinterpret_cast<EnableClientState>(eglGetProcAddress("glEnableClientState"));
    ASSERT_NE(enableClientState, nullptr);
    enableClientState(0x8074);  // GL_VERTEX_ARRAY
    enableClientState(0x8078);  // GL_TEXTURE_COORD_ARRAY
    glEnable(GL_TEXTURE_2D);
    // Texels (row 0 first): red, green / blue, white.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // Content 2 × 2 in 2 × 2 texels gives maxS = maxT = 1, so the whole texture is drawn.
    ASSERT_TRUE(m_texture.initWithData(texels, Texture2D::RGBA8888, 2, 2, {2.0, 2.0}));
  }
  void TearDown() override {
    // Texture2D leaves its texture alive on destruction, so the fixture deletes it.
    GLuint name = m_texture.name();
    glDeleteTextures(1, &name);
  }
  // The framebuffer's pixel at column x, row y (row 0 at the bottom), after clearing to grey and drawing.
  template <class Draw>
  std::vector<Pixel> drawn(Draw draw) {
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    // readPixels is taken to return the 8 × 8 RGBA pixels bottom row first, matching at(), which
    // indexes y * 8 + x.
    auto bytes = m_context->readPixels();
    std::vector<Pixel> pixels(64);
    memcpy(pixels.data(), bytes.data(), bytes.size());
    return pixels;
  }

  std::unique_ptr<zrplatform::ZRGLContext> m_context;
  Texture2D m_texture;
};

TEST_F(Texture2DDrawing, ContentIsDrawnUprightWhereAsked) {
  const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255},
      grey{128, 128, 128, 255};
  auto at = [](const std::vector<Pixel>& pixels, int x, int y) { return pixels[static_cast<size_t>(y) * 8 + x]; };
  // The identity matrices make the viewport span -1..1: each of these covers it, texture row 0 at the bottom.
  for (auto draw : {std::function<void()>([this] { m_texture.drawInRect(-1.0f, -1.0f, 2.0f, 2.0f); }),
                    std::function<void()>([this] { m_texture.drawAtPoint(0.0f, 0.0f); }),
                    std::function<void()>([this] { m_texture.drawCenteredAtHV(1.0f, 1.0f); })}) {
    // The corners show orientation: texel row 0 (red, green) must land on the bottom row, and the
    // first column (red, blue) on the left.
    auto pixels = drawn(draw);
    EXPECT_EQ(at(pixels, 0, 0), red);
    EXPECT_EQ(at(pixels, 7, 0), green);
    EXPECT_EQ(at(pixels, 0, 7), blue);
    EXPECT_EQ(at(pixels, 7, 7), white);
  }
  // A smaller rectangle covers only its part: here the top-right quarter.
  auto quarter = drawn([this] { m_texture.drawInRect(0.0f, 0.0f, 1.0f, 1.0f); });
  // The rectangle spans pixels 4 to 7 on both axes, so pixel (1, 1) keeps the clear colour, 0.5
  // read back as 128.
  EXPECT_EQ(at(quarter, 1, 1), grey);
  EXPECT_EQ(at(quarter, 4, 4), red);
  EXPECT_EQ(at(quarter, 7, 7), white);
}

TEST_F(Texture2DDrawing, OnlyTheContentIsDrawn) {
  // A 2 × 2 content in a 4 × 4 texture: the strip stops at maxS, maxT (0.5), so the red last row and column
  // are never sampled; the third, green, is blended in at the edges by the linear filter.
  std::vector<uint8_t> texels;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Green fills columns and rows 0 to 2, so sampling up to s = t = 0.5, halfway between texels
      // 1 and 2, blends only green texels.
      bool green = x < 3 && y < 3;
      texels.insert(texels.end(), {static_cast<uint8_t>(green ? 0 : 255), static_cast<uint8_t>(green ? 255 : 0),
                                   0, 255});
    }
  }
  Texture2D content;
  ASSERT_TRUE(content.initWithData(texels.data(), Texture2D::RGBA8888, 4, 4, {2.0, 2.0}));
  EXPECT_FLOAT_EQ(content.maxS(), 0.5f);
  auto pixels = drawn([&content] { content.drawCenteredAtHV(1.0f, 1.0f); });
  // Indices 0, 7, 56 and 63 are the four corners of the 8 × 8 framebuffer.
  for (const Pixel& p : {pixels[0], pixels[7], pixels[56], pixels[63]}) EXPECT_EQ(p, (Pixel{0, 255, 0, 255}));
  GLuint name = content.name();
  // The texture outlives the Texture2D object, so it is deleted here.
  glDeleteTextures(1, &name);
}

}  // namespace
