// Text rendered into images: sizes and texture coordinates, where the ink lands (upright, aligned, in white), the
// fonts that names stand for, the screen scale, inputs that must give no image and leave nothing behind, and text
// wrapped over a counted number of lines.
#include <GLES2/gl2.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "Texture2D.h"
#include "ZRScreenInfo.h"
#include "ZRTextImage.h"
#include "ZRTextLayout.h"

namespace {

using zrtest::GLTest;
using zrtest::Pixel;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Where the ink of a texture lies: its bounding box (texel columns and rows, row 0 first) and how many texels
// carry any alpha, inside a region and outside it.
struct Ink {
  int minX = -1, maxX = -1, minY = -1, maxY = -1;
  size_t inside = 0;
  size_t outside = 0;
  bool allWhitePremultiplied = true;
  std::vector<int> rowWidths;  // inked texels of each row of the region

  Ink(const std::vector<Pixel>& texels, int texelsWide, int regionWidth, int regionHeight)
      : rowWidths(static_cast<size_t>(regionHeight), 0) {
    for (size_t i = 0; i < texels.size(); ++i) {
      const Pixel& p = texels[i];
      if (p[3] == 0) continue;
      int x = static_cast<int>(i % texelsWide), y = static_cast<int>(i / texelsWide);
      allWhitePremultiplied = allWhitePremultiplied && p[0] == p[3] && p[1] == p[3] && p[2] == p[3];
      if (x >= regionWidth || y >= regionHeight) {
        ++outside;
        continue;
      }
      ++inside;
      ++rowWidths[y];
      minX = minX < 0 ? x : std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = minY < 0 ? y : std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  // The row whose ink is widest.
  int widestRow() const {
    return static_cast<int>(std::max_element(rowWidths.begin(), rowWidths.end()) - rowWidths.begin());
  }
};

class TextImage : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    zrplatform::setMainScreen(zrplatform::ZRScreenInfo{});
  }
  void TearDown() override {
    zrplatform::setMainScreen(zrplatform::ZRScreenInfo{});
    for (GLuint name : m_made) glDeleteTextures(1, &name);
  }

  // The image of `text`, remembered so its texture is deleted after the test.
  SGImage image(const std::string& text, float fontSize = 12.0f, int alignment = 1, bool useDesiredSize = false,
                float desiredWidth = 0.0f, float desiredHeight = 0.0f, const std::string& font = "LucidaGrande") {
    SGImage made = ZRImageFromString(text, font, fontSize, static_cast<ZRTextAlignment>(alignment), useDesiredSize,
                                     desiredWidth, desiredHeight);
    if (made.texture) m_made.push_back(made.texture);
    return made;
  }
  Texture2D texture(const std::string& text, double fontSize, const std::string& font = "LucidaGrande") {
    Texture2D made;
    EXPECT_TRUE(made.initWithString(text, Texture2D::AlignCenter, font, fontSize)) << text;
    if (made.name()) m_made.push_back(made.name());
    return made;
  }
  // The ink of a scale-1 image, in the texels of its content.
  static Ink inkOf(const SGImage& made) {
    return Ink(readTexture(made.texture, made.textureWidth, made.textureHeight), made.textureWidth, made.width,
               made.height);
  }

  std::vector<GLuint> m_made;
};

TEST_F(TextImage, DesiredSizeIsTheContentAndTexelsRoundUpToPowersOfTwo) {
  SGImage made = image("Score", 12.0f, 1, true, 100.0f, 20.0f);
  ASSERT_NE(made.texture, 0u);
  EXPECT_EQ(made.textureWidth, 128);
  EXPECT_EQ(made.textureHeight, 32);
  EXPECT_FLOAT_EQ(made.rect.x0, 0.0f);
  EXPECT_FLOAT_EQ(made.rect.y0, 0.0f);
  EXPECT_FLOAT_EQ(made.rect.x1, 0.78125f);
  EXPECT_FLOAT_EQ(made.rect.y1, 0.625f);
  EXPECT_EQ(made.width, 100);
  EXPECT_EQ(made.height, 20);
  EXPECT_EQ(made.premultiplied, 0);

  // Whole powers of two stay as they are.
  SGImage exact = image("Score", 12.0f, 1, true, 64.0f, 16.0f);
  EXPECT_EQ(exact.textureWidth, 64);
  EXPECT_EQ(exact.textureHeight, 16);
  EXPECT_FLOAT_EQ(exact.rect.x1, 1.0f);
}

TEST_F(TextImage, MeasuredContentIsOneLineTimesTheLineCount) {
  Texture2D one = texture("Hello", 20.0);
  Texture2D two = texture("Hello\nWorld", 20.0);
  Texture2D joined = texture("HelloWorld", 20.0);
  EXPECT_EQ(two.contentSize().height, 2 * one.contentSize().height);
  EXPECT_EQ(two.contentSize().width, joined.contentSize().width);  // measured on one line
  EXPECT_GT(one.contentSize().width, 0.0);
  EXPECT_EQ(two.pixelsWide(), Texture2D::powerOfTwoAtLeast(static_cast<uint32_t>(two.contentSize().width)));
  EXPECT_EQ(two.pixelsHigh(), Texture2D::powerOfTwoAtLeast(static_cast<uint32_t>(two.contentSize().height)));
  EXPECT_FLOAT_EQ(two.maxS(), static_cast<float>(two.contentSize().width / two.pixelsWide()));
  EXPECT_FLOAT_EQ(two.maxT(), static_cast<float>(two.contentSize().height / two.pixelsHigh()));

  // Both lines are drawn: "World" in the lower half of the content (the low rows), "Hello" in the upper.
  auto texels = readTexture(two.name(), static_cast<int>(two.pixelsWide()), static_cast<int>(two.pixelsHigh()));
  int half = static_cast<int>(one.contentSize().height);
  Ink lower(texels, static_cast<int>(two.pixelsWide()), static_cast<int>(two.contentSize().width), half);
  Ink all(texels, static_cast<int>(two.pixelsWide()), static_cast<int>(two.contentSize().width),
          static_cast<int>(two.contentSize().height));
  EXPECT_GT(lower.inside, 0u);
  EXPECT_GT(all.inside - lower.inside, 0u);
}

TEST_F(TextImage, ADesiredSizeIsUsedOnlyWhenBothSidesAreSet) {
  SGImage measured = image("Hello", 12.0f);
  ASSERT_NE(measured.texture, 0u);
  for (auto [width, height] : {std::pair{200.0f, 0.0f}, std::pair{0.0f, 50.0f}, std::pair{0.0f, 0.0f}}) {
    SGImage made = image("Hello", 12.0f, 1, true, width, height);
    EXPECT_EQ(made.textureWidth, measured.textureWidth) << width << " x " << height;
    EXPECT_EQ(made.textureHeight, measured.textureHeight);
    EXPECT_EQ(made.width, measured.width);
    EXPECT_EQ(made.height, measured.height);
  }
  // Without useDesiredSize the sizes are ignored.
  SGImage ignored = image("Hello", 12.0f, 1, false, 100.0f, 20.0f);
  EXPECT_EQ(ignored.width, measured.width);
}

TEST_F(TextImage, TextIsUprightWhiteAndOnlyInsideTheContent) {
  // Texture row 0 is the bottom of the text: the bar of a "T" is in its highest inked rows, the foot of an "L" in
  // its lowest.
  struct Case {
    const char* text;
    bool widestAtTop;
  };
  for (Case c : {Case{"T", true}, Case{"L", false}}) {
    SGImage made = image(c.text, 40.0f);
    ASSERT_NE(made.texture, 0u);
    Ink ink = inkOf(made);
    ASSERT_GT(ink.inside, 0u) << c.text;
    EXPECT_EQ(ink.outside, 0u) << c.text;  // rows at and above the content height, and columns past its width
    EXPECT_TRUE(ink.allWhitePremultiplied) << c.text;
    int middle = (ink.minY + ink.maxY) / 2;
    if (c.widestAtTop) {
      EXPECT_GT(ink.widestRow(), middle) << c.text;
    } else {
      EXPECT_LT(ink.widestRow(), middle) << c.text;
    }
  }
}

TEST_F(TextImage, AlignmentPlacesTheTextInItsBox) {
  struct Case {
    const char* text;
    int alignment;
    int expectedCentre;  // of the ink, in a 200-wide box
  };
  // Left and right are the box's sides for right-to-left text too.
  for (Case c : {Case{"Hi", 0, 0}, Case{"Hi", 2, 200}, Case{"Hi", 1, 100}, Case{"Hi", 7, 100}, Case{"Hi", -3, 100},
                 Case{"שלום", 0, 0}, Case{"שלום", 2, 200}}) {
    SCOPED_TRACE(c.text);
    SGImage made = image(c.text, 20.0f, c.alignment, true, 200.0f, 40.0f);
    ASSERT_NE(made.texture, 0u);
    Ink ink = inkOf(made);
    ASSERT_GT(ink.inside, 0u);
    int inkWidth = ink.maxX - ink.minX + 1;
    int centre = (ink.minX + ink.maxX + 1) / 2;
    // Left and right put the ink against that side (within a glyph's side bearing); centred ink sits mid-box.
    int expected = c.expectedCentre == 0 ? inkWidth / 2 : c.expectedCentre == 200 ? 200 - inkWidth / 2 : 100;
    EXPECT_NEAR(centre, expected, 5) << "alignment " << c.alignment;
  }
}

TEST_F(TextImage, LongTextWrapsAtWordsInsideTheBox) {
  SGImage made = image("one two three four five six", 16.0f, 0, true, 80.0f, 128.0f);
  ASSERT_NE(made.texture, 0u);
  Ink ink = inkOf(made);
  EXPECT_LE(ink.maxX, 79);
  // Several lines: ink reaches well below the first line's height (from the top of the content).
  EXPECT_LT(ink.minY, made.height - 3 * 16);
}

TEST_F(TextImage, NonLatinTextAndEmojiMakeInkedImagesOfAPlausibleSize) {
  // DejaVu has Cyrillic, Greek, Hebrew and Arabic glyphs; CJK and emoji are drawn as missing-glyph boxes, which
  // still give an image of one line with ink in it.
  struct Case {
    const char* text;
    int codePoints;
  };
  const float size = 24.0f;
  for (Case c : {Case{"Score 100", 9}, Case{"Привет мир", 10}, Case{"Καλημέρα", 8}, Case{"שלום", 4},
                 Case{"مرحبا", 5}, Case{"日本語", 3}, Case{"😀🎉", 2}, Case{"Hi 👋", 4}}) {
    SGImage made = image(c.text, size);
    ASSERT_NE(made.texture, 0u) << c.text;
    EXPECT_GE(made.height, static_cast<int>(0.9f * size)) << c.text;
    EXPECT_LE(made.height, static_cast<int>(1.75f * size)) << c.text;
    EXPECT_GE(made.width, static_cast<int>(0.3f * size * c.codePoints)) << c.text;
    EXPECT_LE(made.width, static_cast<int>(2.0f * size * c.codePoints)) << c.text;
    Ink ink = inkOf(made);
    double coverage = static_cast<double>(ink.inside) / (made.width * made.height);
    EXPECT_GT(coverage, 0.05) << c.text;
    EXPECT_LT(coverage, 0.6) << c.text;
    EXPECT_EQ(ink.outside, 0u) << c.text;
  }
}

TEST_F(TextImage, FontNamesStandForInstalledFaces) {
  struct Case {
    const char* name;
    const char* face;
  };
  for (Case c : {Case{"LucidaGrande", "DejaVu Sans"}, Case{"Helvetica", "DejaVu Sans"},
                 Case{"Helvetica-Bold", "DejaVu Sans Bold"}, Case{"Arial-BoldMT", "DejaVu Sans Bold"},
                 Case{"Courier", "DejaVu Sans Mono"}, Case{"Courier-BoldOblique", "DejaVu Sans Mono Bold Oblique"},
                 Case{"Times New Roman", "DejaVu Serif"}, Case{"Georgia-Italic", "DejaVu Serif Italic"},
                 Case{"DejaVu Serif", "DejaVu Serif"}, Case{"Arial Bold 40", "DejaVu Sans"},
                 Case{"MarkerFelt-Thin", "DejaVu Sans"}}) {
    EXPECT_EQ(ZRTextLayout::resolvedFontName(c.name), c.face) << c.name;
  }
  // The face is what is drawn: bold text carries more ink than regular text, and a number in a name is no size.
  auto inkOfFont = [this](const std::string& font) {
    SGImage made = image("Bold", 30.0f, 1, false, 0.0f, 0.0f, font);
    return std::pair{inkOf(made).inside, made.height};
  };
  EXPECT_GT(inkOfFont("Helvetica-Bold").first, inkOfFont("Helvetica").first * 11 / 10);
  EXPECT_EQ(inkOfFont("Arial Bold 90").second, inkOfFont("Helvetica").second);
}

TEST_F(TextImage, ScaleTwoDoublesTheFontAndHalvesTheReportedTexels) {
  Texture2D doubled = texture("Hello", 32.0);
  zrplatform::setMainScreen(zrplatform::ZRScreenInfo{2.0, 320.0, 480.0});
  SGImage halved = image("Hello", 16.0f);
  ASSERT_NE(halved.texture, 0u);
  EXPECT_EQ(halved.textureWidth, static_cast<int>(doubled.pixelsWide() / 2));
  EXPECT_EQ(halved.textureHeight, static_cast<int>(doubled.pixelsHigh() / 2));
  EXPECT_FLOAT_EQ(halved.rect.x1, doubled.maxS());
  EXPECT_EQ(halved.width, static_cast<int>(doubled.contentSize().width / 2));  // points
  // The desired box doubles too.
  SGImage box = image("Hello", 16.0f, 1, true, 100.0f, 20.0f);
  EXPECT_EQ(box.textureWidth, 128);  // 256 texels, reported halved
  EXPECT_EQ(box.textureHeight, 32);
  EXPECT_FLOAT_EQ(box.rect.x1, 0.78125f);
  EXPECT_EQ(box.width, 100);

  // Scale 3 (and any other scale) doubles nothing.
  Texture2D plain = texture("Hello", 16.0);
  zrplatform::setMainScreen(zrplatform::ZRScreenInfo{3.0, 320.0, 480.0});
  SGImage three = image("Hello", 16.0f);
  EXPECT_EQ(three.textureWidth, static_cast<int>(plain.pixelsWide()));
  EXPECT_EQ(three.width, static_cast<int>(plain.contentSize().width));
}

TEST_F(TextImage, MakingAnImageKeepsTheBoundTexture) {
  GLuint bound = 0;
  glGenTextures(1, &bound);
  glBindTexture(GL_TEXTURE_2D, bound);
  SGImage made = image("Hello", 12.0f);
  ASSERT_NE(made.texture, 0u);
  EXPECT_NE(made.texture, bound);
  SGImage refused = image("Hello", kNaN);  // a refusal leaves it bound too
  EXPECT_EQ(refused.texture, 0u);
  GLint after = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &after);
  EXPECT_EQ(static_cast<GLuint>(after), bound);
  glDeleteTextures(1, &bound);
}

TEST_F(TextImage, BadSizesAndEmptyTextGiveTheEmptyImageAndLeakNoTexture) {
  SGImage measured = image("Hello", 12.0f);
  ASSERT_NE(measured.texture, 0u);
  struct Case {
    const char* text;
    float fontSize;
    float desiredWidth;
    float desiredHeight;
    bool expectMeasured;  // else the empty image
    float scale;
  };
  const auto over = static_cast<float>(Texture2D::largestTextureSide() + 1);
  ASSERT_GT(over, 1.0f);
  const Case cases[] = {
      // Negative and NaN boxes are no boxes: the text is measured.
      {"Hello", 12.0f, -5.0f, 20.0f, true, 1.0f},
      {"Hello", 12.0f, 100.0f, -20.0f, true, 1.0f},
      {"Hello", 12.0f, kNaN, 20.0f, true, 1.0f},
      {"Hello", 12.0f, 20.0f, kNaN, true, 1.0f},
      {"Hello", 12.0f, -kInfinity, -kInfinity, true, 1.0f},
      {"Hello", 12.0f, 0.5f, 0.5f, true, 1.0f},  // truncates to 0 × 0
      // Boxes larger than any texture are refused before anything is allocated.
      {"Hello", 12.0f, kInfinity, 20.0f, false, 1.0f},
      {"Hello", 12.0f, 20.0f, kInfinity, false, 1.0f},
      {"Hello", 12.0f, 1e9f, 20.0f, false, 1.0f},
      {"Hello", 12.0f, 1e30f, 1e30f, false, 1.0f},
      {"Hello", 12.0f, over, 16.0f, false, 1.0f},
      {"Hello", 12.0f, 16.0f, over, false, 1.0f},
      {"Hello", 12.0f, over / 2.0f + 1.0f, 16.0f, false, 2.0f},  // doubled past the largest texture
      // Font sizes that are not positive, or taller than any texture.
      {"Hello", kNaN, 0.0f, 0.0f, false, 1.0f},
      {"Hello", -12.0f, 0.0f, 0.0f, false, 1.0f},
      {"Hello", 0.0f, 0.0f, 0.0f, false, 1.0f},
      {"Hello", kInfinity, 0.0f, 0.0f, false, 1.0f},
      {"Hello", 1e9f, 0.0f, 0.0f, false, 1.0f},
      // Nothing to measure.
      {"", 12.0f, 0.0f, 0.0f, false, 1.0f},
      {"\n\n", 12.0f, 0.0f, 0.0f, false, 1.0f},
      // A one-texel box on a scale-2 screen would report a texture width of 0.
      {"Hello", 12.0f, 0.5f, 0.5f, false, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" size " << c.fontSize << " box " << c.desiredWidth
                                    << " x " << c.desiredHeight << " scale " << c.scale);
    zrplatform::setMainScreen(zrplatform::ZRScreenInfo{c.scale, 320.0, 480.0});
    int before = liveTextureCount();
    SGImage made = image(c.text, c.fontSize, 1, true, c.desiredWidth, c.desiredHeight);
    if (c.expectMeasured) {
      EXPECT_EQ(made.textureWidth, measured.textureWidth);
      EXPECT_EQ(made.width, measured.width);
      EXPECT_EQ(made.height, measured.height);
      EXPECT_EQ(liveTextureCount(), before + 1);
    } else {
      EXPECT_EQ(made.texture, 0u);
      EXPECT_EQ(made.textureWidth, 0);
      EXPECT_EQ(made.width, 0);
      EXPECT_EQ(liveTextureCount(), before);
    }
    EXPECT_FALSE(std::isnan(made.rect.x1));
  }
}

TEST_F(TextImage, InvalidUtf8IsDrawnNotRefused) {
  SGImage made = image(std::string("ok \xff\xfe end", 9), 12.0f);
  ASSERT_NE(made.texture, 0u);
  EXPECT_GT(inkOf(made).inside, 0u);
}

// The rows of an ARGB32 surface, from `firstRow` on, that carry any ink.
int inkedRows(cairo_surface_t* surface, int firstRow) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int rows = 0;
  for (int y = firstRow; y < cairo_image_surface_get_height(surface); ++y) {
    bool inked = false;
    for (int x = 0; x < cairo_image_surface_get_width(surface) && !inked; ++x) inked = data[y * stride + x * 4 + 3];
    rows += inked ? 1 : 0;
  }
  return rows;
}

TEST(TextLayoutLines, WrappedTextIsMeasuredAndCutAfterItsLastLineWithAnEllipsis) {
  ZRTextLayout layout("one two three four five six seven eight nine ten", "Sans", 20.0);
  uint32_t lineWidth = 0, lineHeight = 0;
  layout.measureLine(&lineWidth, &lineHeight);
  uint32_t all = layout.wrappedHeight(100);
  EXPECT_GT(all, 3 * lineHeight);
  EXPECT_EQ(layout.wrappedHeight(100, 2), 2 * lineHeight);
  EXPECT_EQ(layout.wrappedHeight(lineWidth + 1), lineHeight);
  // Over one line in a box with room for all: nothing below the first line, and the first line differs from the
  // uncut text's (its end is an ellipsis).
  ZRSurfacePtr cut = layout.render(100, all, Texture2D::AlignLeft, 1);
  ZRSurfacePtr whole = layout.render(100, all, Texture2D::AlignLeft);
  ASSERT_TRUE(cut && whole);
  EXPECT_EQ(inkedRows(cut.get(), static_cast<int>(lineHeight)), 0);
  EXPECT_GT(inkedRows(whole.get(), static_cast<int>(lineHeight)), 0);
  int stride = cairo_image_surface_get_stride(cut.get());
  EXPECT_NE(0, memcmp(cairo_image_surface_get_data(cut.get()), cairo_image_surface_get_data(whole.get()),
                      static_cast<size_t>(stride) * lineHeight));
  // Measuring on one line afterwards is not cut.
  uint32_t again = 0, againHeight = 0;
  layout.measureLine(&again, &againHeight);
  EXPECT_EQ(again, lineWidth);
}

}  // namespace
