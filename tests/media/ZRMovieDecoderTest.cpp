// The movie decoder: every picture of a small movie with its colour and time, a movie cut short, and files that
// are refused before anything is decoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZRMovieDecoder.h"

namespace {

// intro.m4v: 32 × 24 pixels at 10 pictures a second, three red, three green, then three blue (H.264, with an AAC
// sound track the decoder skips).
std::string fixtureBytes() { return zrtest::readFile(zrtest::fixturePath("movie/intro.m4v")); }

struct Rgb {
  int r, g, b;
};

// The colour at the picture's centre (the decoder's words are 0xAARRGGBB).
Rgb centre(const ZRMovieDecoder& decoder) {
  size_t at = (static_cast<size_t>(decoder.height() / 2) * decoder.width() + decoder.width() / 2) * 4;
  uint32_t word;
  memcpy(&word, decoder.pixels() + at, 4);
  EXPECT_EQ(word >> 24, 0xffu) << "pictures are opaque";
  return {static_cast<int>((word >> 16) & 0xff), static_cast<int>((word >> 8) & 0xff), static_cast<int>(word & 0xff)};
}

void expectNear(Rgb actual, Rgb expected, int picture) {
  constexpr int kTolerance = 12;  // lossy coding and the conversion from YUV
  EXPECT_LE(std::abs(actual.r - expected.r), kTolerance) << "picture " << picture;
  EXPECT_LE(std::abs(actual.g - expected.g), kTolerance) << "picture " << picture;
  EXPECT_LE(std::abs(actual.b - expected.b), kTolerance) << "picture " << picture;
}

TEST(MovieDecoderTest, DecodesEveryPictureWithItsColourAndTimeThenStops) {
  std::string error;
  auto decoder = ZRMovieDecoder::open(zrtest::fixturePath("movie/intro.m4v").string(), &error);
  ASSERT_TRUE(decoder) << error;
  const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(decoder->next()) << "picture " << i << ": " << decoder->error();
    EXPECT_EQ(decoder->width(), 32);
    EXPECT_EQ(decoder->height(), 24);
    EXPECT_NEAR(decoder->time(), i * 0.1, 1e-9);
    EXPECT_NEAR(decoder->duration(), 0.1, 1e-9);
    expectNear(centre(*decoder), colours[i / 3], i);
  }
  EXPECT_FALSE(decoder->next());
  EXPECT_EQ(decoder->error(), "");
  EXPECT_NEAR(decoder->time(), 0.8, 1e-9) << "the last picture stays";
  EXPECT_FALSE(decoder->next());
}

TEST(MovieDecoderTest, AMovieCutShortGivesThePicturesItHoldsAndEnds) {
  zrtest::TempDir dir;
  std::string bytes = fixtureBytes();
  // The pictures come last in the file: without its last 40 bytes it holds the first few.
  std::string path = dir.write("cut.m4v", bytes.substr(0, bytes.size() - 40));
  auto decoder = ZRMovieDecoder::open(path, nullptr);
  ASSERT_TRUE(decoder);
  int pictures = 0;
  while (decoder->next()) ++pictures;
  EXPECT_GE(pictures, 1);
  EXPECT_LT(pictures, 9);
}

// The fixture with the sizes its video sample description claims (16-bit width and height 24 bytes after the
// "avc1" type that follows "stsd") replaced.
std::string withClaimedSize(std::string bytes, uint16_t width, uint16_t height) {
  size_t stsd = bytes.find("stsd");
  size_t at = stsd == std::string::npos ? stsd : bytes.find("avc1", stsd);
  if (at == std::string::npos) return {};
  at += 4 + 24;
  bytes[at] = static_cast<char>(width >> 8);
  bytes[at + 1] = static_cast<char>(width & 0xff);
  bytes[at + 2] = static_cast<char>(height >> 8);
  bytes[at + 3] = static_cast<char>(height & 0xff);
  return bytes;
}

struct RefusedCase {
  const char* name;
  std::string bytes;  // none: no file at all
  const char* reason;  // part of the error, or empty for FFmpeg's own words
};

TEST(MovieDecoderTest, RefusesFilesItCannotPlayBeforeDecoding) {
  std::string bytes = fixtureBytes();
  ASSERT_FALSE(withClaimedSize(bytes, 32, 24).empty());
  const RefusedCase cases[] = {
      {"missing", "", ""},
      {"empty", std::string(), ""},
      {"text", "this is not a movie at all, only words in a file\n", ""},
      {"header only", bytes.substr(0, 40), ""},
      {"wider than any image", withClaimedSize(bytes, 65535, 24), "refused"},
      {"taller than any image", withClaimedSize(bytes, 32, 16385), "refused"},
  };
  zrtest::TempDir dir;
  for (const RefusedCase& c : cases) {
    std::string path = dir.str() + "/" + c.name + ".m4v";
    if (std::string(c.name) != "missing") dir.write(std::string(c.name) + ".m4v", c.bytes);
    std::string error;
    EXPECT_FALSE(ZRMovieDecoder::open(path, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  // The claimed size only was changed: at the fixture's own size the same bytes play.
  std::string path = dir.write("same.m4v", withClaimedSize(bytes, 32, 24));
  auto decoder = ZRMovieDecoder::open(path, nullptr);
  ASSERT_TRUE(decoder);
  EXPECT_TRUE(decoder->next());
}

}  // namespace
