// Importing files FreeImage reads: byte order, premultiplication, 16-bit packing, and pixel types it cannot bring
// to 32 bits.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>

#include "RenderTestSupport.h"
#include "SGImageProcessor.h"

namespace {

using zrtest::Pixel;

Pixel pixelAt(const SGImageBuffer& buffer, int x, int y) {
  const uint8_t* p = buffer.data + (static_cast<size_t>(y) * buffer.textureWidth + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

uint16_t wordAt(const SGImageBuffer& buffer, size_t index) {
  uint16_t word;
  memcpy(&word, buffer.data + index * 2, 2);
  return word;
}

class ImageImport : public ::testing::Test {
 protected:
  zrtest::TempDir dir;
  SGImageProcessor processor;
};

TEST_F(ImageImport, ThirtyTwoBitPngIsPremultipliedBottomRowFirst) {
  // Bottom row: a translucent red and an opaque green; top row: transparent colour and opaque blue.
  std::string path = zrtest::saveBitmap(
      dir, "hero.png",
      zrtest::makeBitmap32(2, 2, {{200, 10, 10, 100}, {0, 255, 0, 255}, {90, 80, 70, 0}, {0, 0, 255, 255}}),
      FIF_PNG);
  auto buffer = processor.import(path, 0, false);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->format, SGImageBuffer::RGBA8888);
  EXPECT_EQ(buffer->premultiplied, 1);
  EXPECT_EQ(buffer->width, 2);
  EXPECT_EQ(buffer->height, 2);
  EXPECT_EQ(pixelAt(*buffer, 0, 0), (Pixel{78, 3, 3, 100}));
  EXPECT_EQ(pixelAt(*buffer, 1, 0), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(pixelAt(*buffer, 0, 1), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(pixelAt(*buffer, 1, 1), (Pixel{0, 0, 255, 255}));
}

TEST_F(ImageImport, PremultipliedFlagKeepsColoursThatFitUnderAlpha) {
  std::vector<Pixel> pixels = {{50, 20, 10, 100}, {255, 255, 255, 255}};
  std::string path = zrtest::saveBitmap(dir, "pre.png", zrtest::makeBitmap32(2, 1, pixels), FIF_PNG);
  auto kept = processor.import(path, SGImageProcessor::Premultiplied, false);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->premultiplied, 1);
  EXPECT_EQ(pixelAt(*kept, 0, 0), (Pixel{50, 20, 10, 100}));

  // One colour above its alpha shows the file was not premultiplied after all: it is multiplied here.
  pixels.push_back({101, 0, 0, 100});
  path = zrtest::saveBitmap(dir, "notpre.png", zrtest::makeBitmap32(3, 1, pixels), FIF_PNG);
  auto multiplied = processor.import(path, SGImageProcessor::Premultiplied, false);
  ASSERT_TRUE(multiplied);
  EXPECT_EQ(multiplied->premultiplied, 1);
  EXPECT_EQ(pixelAt(*multiplied, 0, 0), (Pixel{19, 7, 3, 100}));
}

TEST_F(ImageImport, JpegIsOpaqueAndNotPremultiplied) {
  std::vector<Pixel> pixels(16 * 16, Pixel{200, 100, 50, 255});
  FIBITMAP* rgba = zrtest::makeBitmap32(16, 16, pixels);
  FIBITMAP* rgb = FreeImage_ConvertTo24Bits(rgba);
  FreeImage_Unload(rgba);
  std::string path = zrtest::saveBitmap(dir, "photo.jpg", rgb, FIF_JPEG, JPEG_QUALITYSUPERB);
  auto buffer = processor.import(path, 0, false);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->format, SGImageBuffer::RGBA8888);
  EXPECT_EQ(buffer->premultiplied, 0);
  for (int i = 0; i < 16 * 16; ++i) ASSERT_EQ(buffer->data[i * 4 + 3], 255);
  Pixel p = pixelAt(*buffer, 8, 8);
  EXPECT_NEAR(p[0], 200, 3);
  EXPECT_NEAR(p[1], 100, 3);
  EXPECT_NEAR(p[2], 50, 3);
}

// A palettised image with a transparency table: its transparent entries must not keep their colour, or they
// would be added to the screen by the premultiplied blend.
TEST_F(ImageImport, PalettisedPngWithTransparencyIsPremultiplied) {
  FIBITMAP* bitmap = FreeImage_Allocate(2, 1, 8);
  RGBQUAD* palette = FreeImage_GetPalette(bitmap);
  palette[0] = RGBQUAD{255, 0, 255, 0};   // B, G, R: magenta, fully transparent
  palette[1] = RGBQUAD{0, 0, 200, 0};     // red, half transparent
  BYTE table[2] = {0, 128};
  FreeImage_SetTransparencyTable(bitmap, table, 2);
  BYTE* line = FreeImage_GetScanLine(bitmap, 0);
  line[0] = 0;
  line[1] = 1;
  std::string path = zrtest::saveBitmap(dir, "pal.png", bitmap, FIF_PNG);
  auto buffer = processor.import(path, 0, false);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->premultiplied, 1);
  EXPECT_EQ(pixelAt(*buffer, 0, 0), (Pixel{0, 0, 0, 0}));
  EXPECT_EQ(pixelAt(*buffer, 1, 0), (Pixel{100, 0, 0, 128}));
}

TEST_F(ImageImport, OpaquePalettisedPngKeepsItsColours) {
  FIBITMAP* bitmap = FreeImage_Allocate(1, 1, 8);
  FreeImage_GetPalette(bitmap)[0] = RGBQUAD{30, 20, 10, 0};
  FreeImage_GetScanLine(bitmap, 0)[0] = 0;
  auto buffer = processor.import(zrtest::saveBitmap(dir, "opaque.png", bitmap, FIF_PNG), 0, false);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->premultiplied, 0);
  EXPECT_EQ(pixelAt(*buffer, 0, 0), (Pixel{10, 20, 30, 255}));
}

TEST_F(ImageImport, SixteenBitRgbaPngIsPremultiplied) {
  FIBITMAP* bitmap = FreeImage_AllocateT(FIT_RGBA16, 1, 1);
  auto* p = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(bitmap, 0));
  *p = FIRGBA16{200 * 257, 10 * 257, 10 * 257, 100 * 257};
  auto buffer = processor.import(zrtest::saveBitmap(dir, "deep.png", bitmap, FIF_PNG), 0, false);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->premultiplied, 1);
  EXPECT_EQ(pixelAt(*buffer, 0, 0), (Pixel{78, 3, 3, 100}));
}

TEST_F(ImageImport, SixteenBitBmpBecomesFourFourFourFour) {
  FIBITMAP* bitmap = FreeImage_Allocate(3, 1, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK);
  auto* words = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(bitmap, 0));
  words[0] = 0xF800;  // red
  words[1] = 0x07E0;  // green
  words[2] = 0x001F;  // blue
  std::string path = zrtest::saveBitmap(dir, "565.bmp", bitmap, FIF_BMP);
  auto buffer = processor.import(path, 0, false);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->format, SGImageBuffer::RGBA4444);
  EXPECT_EQ(buffer->size, 6u);
  EXPECT_EQ(buffer->premultiplied, 0);
  EXPECT_EQ(wordAt(*buffer, 0), 0xF00F);  // R in the low bits, A in the high bits
  EXPECT_EQ(wordAt(*buffer, 1), 0xF0F0);
  EXPECT_EQ(wordAt(*buffer, 2), 0xFF00);
}

TEST_F(ImageImport, ProbeReadsHeadersWithoutPixels) {
  std::string path = zrtest::saveBitmap(dir, "wide.png", FreeImage_Allocate(37, 11, 24), FIF_PNG);
  int32_t width = 0, height = 0;
  EXPECT_TRUE(processor.readDimensions(path, false, &width, &height));
  EXPECT_EQ(width, 37);
  EXPECT_EQ(height, 11);
  // Formats that are not read are not probed either.
  std::string exr = zrtest::saveBitmap(dir, "f.exr", FreeImage_AllocateT(FIT_RGBAF, 5, 3), FIF_EXR);
  EXPECT_FALSE(processor.readDimensions(exr, false, &width, &height));
  EXPECT_EQ(width, 37);
}

TEST_F(ImageImport, FlipFlagsApply) {
  std::string path = zrtest::saveBitmap(
      dir, "flip.png",
      zrtest::makeBitmap32(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}),
      FIF_PNG);
  auto flipped = processor.import(path, SGImageProcessor::FlipHorizontally | SGImageProcessor::FlipVertically, false);
  ASSERT_TRUE(flipped);
  EXPECT_EQ(pixelAt(*flipped, 0, 0), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(pixelAt(*flipped, 1, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(pixelAt(*flipped, 0, 1), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(pixelAt(*flipped, 1, 1), (Pixel{255, 0, 0, 255}));
}

// Bytes of files whose headers claim far more pixels than they hold.
std::string littleEndian16(uint32_t v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string bigEndian32(uint32_t v) { return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)}; }

// An ILBM file of 4 x 2 pixels and one plane: the form holds the bitmap header, then `rest`.
std::string iffFile(const std::string& rest, uint32_t formExtra = 0) {
  const std::string header("\0\x04\0\x02\0\0\0\0\x01\0\0\0\0\0\x01\x01\0\x04\0\x02", 20);
  std::string form = "ILBM" + std::string("BMHD") + bigEndian32(20) + header + rest;
  return "FORM" + bigEndian32(uint32_t(form.size()) + formExtra) + form;
}

// An SGI file of 4 x 2 pixels in `channels` channels of one byte, verbatim (storage 0) or run-length encoded
// (storage 1), whose 512-byte header is followed by `bodyBytes` bytes.
std::string sgiFile(char storage, char channels, size_t bodyBytes) {
  std::string header = std::string("\x01\xda", 2) + storage + std::string("\x01\0\x03\0\x04\0\x02\0", 8) + channels;
  return header + std::string(512 - header.size(), '\0') + std::string(bodyBytes, '\x40');
}

std::string gifClaiming(uint32_t width, uint32_t height) {
  std::string size = littleEndian16(width) + littleEndian16(height);
  return "GIF89a" + size + std::string("\0\0\0", 3) + "\x2c" + std::string(4, '\0') + size +
         std::string("\0\x02\x02\x44\x01\0\x3b", 7);
}

std::string pngClaiming(uint32_t width, uint32_t height) {
  auto chunk = [](const std::string& type, const std::string& data) {
    std::string typed = type + data;
    return bigEndian32(uint32_t(data.size())) + typed +
           bigEndian32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
  };
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", bigEndian32(width) + bigEndian32(height) + std::string("\x08\x02\0\0\0", 5)) +
         chunk("IDAT", std::string("\x78\x9c\x63\0\0\0\x01\0\x01", 9)) + chunk("IEND", "");
}

// Formats FreeImage cannot load without their pixels, whose size the import reads from the header itself.
struct HeaderCase {
  const char* name;
  std::function<std::string(const zrtest::TempDir&)> make;
  int32_t width, height;
};

TEST_F(ImageImport, FormatsProbedFromTheirHeadersImportAtTheirSize) {
  std::string dds = "DDS " + std::string(124, '\0') + std::string(4 * 2 * 4, '\x7f');
  const uint32_t ddsFields[][2] = {{4, 124}, {8, 0x100F}, {12, 2}, {16, 4}, {20, 16}, {76, 32}, {80, 0x41},
                                   {88, 32}, {92, 0xFF0000}, {96, 0xFF00}, {100, 0xFF}, {104, 0xFF000000}};
  for (const auto& [at, value] : ddsFields) memcpy(dds.data() + at, &value, 4);  // little-endian fields
  std::string sgi = std::string("\x01\xda\0\x01\0\x02\0\x04\0\x02\0\x03", 12) + std::string(500, '\0') +
                    std::string(4 * 2 * 3, '\x40');
  const HeaderCase cases[] = {
      {"GIF", [](const zrtest::TempDir& d) {
         return zrtest::saveBitmap(d, "p.gif", FreeImage_Allocate(5, 3, 8), FIF_GIF); }, 5, 3},
      {"DDS", [&](const zrtest::TempDir& d) { return d.write("s.dds", dds); }, 4, 2},
      {"SGI", [&](const zrtest::TempDir& d) { return d.write("s.sgi", sgi); }, 4, 2},
      {"IFF", [](const zrtest::TempDir& d) {
         return d.write("i.iff", iffFile("BODY" + bigEndian32(4) + std::string(4, '\x0f'))); }, 4, 2},
      {"KOALA", [](const zrtest::TempDir& d) { return d.write("k.koa", std::string("\0\x60", 2) + std::string(10001, '\0')); },
       320, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = processor.import(c.make(dir), 0, false);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->width, c.width);
    EXPECT_EQ(buffer->height, c.height);
  }
}

struct UnreadableCase {
  const char* name;
  // Pixel types that cannot be converted, sizes beyond the largest and the formats not read (XBM, OpenEXR) say
  // so; files FreeImage does not know or cannot read fail silently.
  bool logs;
  std::function<std::string(const zrtest::TempDir&)> make;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }


class UnreadableImage : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableImage, FailsCleanly) {
  zrtest::TempDir dir;
  std::string path = GetParam().make(dir);
  zrtest::LogCapture log;
  EXPECT_FALSE(SGImageProcessor().import(path, 0, false));
  EXPECT_EQ(log.contains("SGImageProcessor : "), GetParam().logs) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableImage,
    ::testing::Values(
        UnreadableCase{"SixteenBitGrey", true,
                       [](const zrtest::TempDir& d) {
                         return zrtest::saveBitmap(d, "grey16.png", FreeImage_AllocateT(FIT_UINT16, 4, 4), FIF_PNG);
                       }},
        UnreadableCase{"FloatPfm", true,
                       [](const zrtest::TempDir& d) {
                         return zrtest::saveBitmap(d, "f.pfm", FreeImage_AllocateT(FIT_RGBF, 4, 4), FIF_PFM);
                       }},
        // The OpenEXR reader allocates header values at the sizes a file claims and spins on some damaged headers.
        UnreadableCase{"FloatExr", true,
                       [](const zrtest::TempDir& d) {
                         return zrtest::saveBitmap(d, "f.exr", FreeImage_AllocateT(FIT_RGBAF, 4, 4), FIF_EXR);
                       }},
        UnreadableCase{"EmptyFile", false, [](const zrtest::TempDir& d) { return d.write("empty.png", ""); }},
        UnreadableCase{"NotAnImage", false,
                       [](const zrtest::TempDir& d) { return d.write("text.png", "just some words"); }},
        UnreadableCase{"TruncatedPng", false,
                       [](const zrtest::TempDir& d) {
                         std::string path = zrtest::saveBitmap(d, "full.png", FreeImage_Allocate(64, 64, 32), FIF_PNG);
                         return d.write("cut.png", zrtest::readFile(path).substr(0, 60));
                       }},
        UnreadableCase{"HugeGif", true, [](const zrtest::TempDir& d) { return d.write("h.gif", gifClaiming(60000, 60000)); }},
        UnreadableCase{"WideGif", true, [](const zrtest::TempDir& d) { return d.write("w.gif", gifClaiming(16385, 1)); }},
        UnreadableCase{"HugePng", true,
                       [](const zrtest::TempDir& d) { return d.write("h.png", pngClaiming(20000, 20000)); }},
        UnreadableCase{"EmptyGif", true, [](const zrtest::TempDir& d) { return d.write("e.gif", gifClaiming(0, 7)); }},
        // FreeImage's XBM reader never returns from a file whose data stops short.
        UnreadableCase{"TruncatedXbm", true,
                       [](const zrtest::TempDir& d) {
                         return d.write("t.xbm", "#define t_width 8\n#define t_height 2\nstatic char t_bits[] = {\n0x13};\n");
                       }},
        // FreeImage's IFF reader never returns when a chunk before the body runs past the form or the file.
        UnreadableCase{"IffChunkPastTheFile", false,
                       [](const zrtest::TempDir& d) { return d.write("c.iff", iffFile("CMAP" + bigEndian32(400))); }},
        UnreadableCase{"IffFormPastTheFile", false,
                       [](const zrtest::TempDir& d) { return d.write("f.iff", iffFile("", 100)); }},
        // FreeImage's SGI reader reads every row (or row table entry) the header claims, held by the file or not.
        UnreadableCase{"SgiRowsPastTheFile", false,
                       [](const zrtest::TempDir& d) { return d.write("r.sgi", sgiFile(0, 3, 4 * 2 * 3 - 1)); }},
        UnreadableCase{"SgiRowTablesPastTheFile", false,
                       [](const zrtest::TempDir& d) { return d.write("t.sgi", sgiFile(1, 3, 2 * 4 * 2 * 3 - 1)); }},
        UnreadableCase{"Missing", false, [](const zrtest::TempDir& d) { return d.str() + "/missing.png"; }},
        UnreadableCase{"Folder", false,
                       [](const zrtest::TempDir& d) {
                         std::filesystem::create_directory(d.path() / "folder.png");
                         return d.str() + "/folder.png";
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
