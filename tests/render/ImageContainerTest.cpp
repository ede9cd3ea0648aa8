// The engine's own image container: exact round trips, the header probe, and containers that lie or stop short.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "SGImageProcessor.h"

namespace {

using zrtest::containerBytes;

// 2 × 2 premultiplied pixels, texture row 0 first.
const std::string kPixels = std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x01\x02\x03\xff\x00\x00\x00\x00", 16);

TEST(ImageContainer, ImportsItsPixelsExactly) {
  zrtest::TempDir dir;
  std::string path = dir.write("tile.png", containerBytes(2, 2, kPixels));  // the magic decides, not the name
  auto buffer = SGImageProcessor().import(path, 0, false);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->format, SGImageBuffer::RGBA8888);
  EXPECT_EQ(buffer->premultiplied, 1);
  EXPECT_EQ(buffer->textureWidth, 2);
  EXPECT_EQ(buffer->textureHeight, 2);
  EXPECT_EQ(buffer->width, 2);
  EXPECT_EQ(buffer->texture, 0u);
  // 2 × 2 texels × 4 bytes = 16.
  ASSERT_EQ(buffer->size, 16u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->data), buffer->size), kPixels);

  int32_t width = 0, height = 0;
  EXPECT_TRUE(SGImageProcessor().readDimensions(path, false, &width, &height));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 2);
}

// The first 16 bytes of a container are its header: enough for the probe, not for an import.
TEST(ImageContainer, BareHeaderIsProbedButNotImported) {
  zrtest::TempDir dir;
  std::string header = containerBytes(300, 200, "").substr(0, 16);
  std::string path = dir.write("bare.zri", header);
  int32_t width = 0, height = 0;
  EXPECT_TRUE(SGImageProcessor().readDimensions(path, false, &width, &height));
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  EXPECT_FALSE(SGImageProcessor().import(path, 0, false));  // handed to FreeImage, which knows no such file
}

// The 11-byte file stops inside the header; neither failure touches the -7 values.
TEST(ImageContainer, ProbeLeavesOutputsAloneWhenItFails) {
  zrtest::TempDir dir;
  std::string path = dir.write("short.zri", std::string("zrimage\0\x02\0\0", 11));
  int32_t width = -7, height = -7;
  EXPECT_FALSE(SGImageProcessor().readDimensions(path, false, &width, &height));
  EXPECT_FALSE(SGImageProcessor().readDimensions(dir.str() + "/missing.png", false, &width, &height));
  EXPECT_EQ(width, -7);
  EXPECT_EQ(height, -7);
}

struct HostileCase {
  const char* name;
  std::string bytes;
};

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }


class HostileContainer : public ::testing::TestWithParam<HostileCase> {};

// Each case fails with exactly one log line under the processor's prefix.
TEST_P(HostileContainer, FailsAndSaysSo) {
  zrtest::TempDir dir;
  std::string path = dir.write("bad.zri", GetParam().bytes);
  zrtest::LogCapture log;
  EXPECT_FALSE(SGImageProcessor().import(path, 0, false));
  EXPECT_EQ(log.count("SGImageProcessor : "), 1u) << log.text();
}

// Drops the last `cut` bytes; `cut` must not exceed the size.
std::string truncated(const std::string& bytes, size_t cut) { return bytes.substr(0, bytes.size() - cut); }

// Keeps the 16-byte header of a valid 2 × 2 container and follows it with text in place of the
// stream.
std::string withGarbageStream() {
  std::string bytes = containerBytes(2, 2, kPixels).substr(0, 16);
  return bytes + "this is no zlib stream at all";
}

// A size within the limit but beyond what the stream's bytes can inflate to is refused before the pixels are
// allocated, naming the stream's length.
TEST(ImageContainer, SizeItsStreamCannotHoldIsRefused) {
  zrtest::TempDir dir;
  // 4334 × 9984 × 4 bytes is 173,082,624, far more than the stream of 16 pixel bytes inflates to.
  std::string path = dir.write("big.zri", containerBytes(4334, 9984, kPixels));
  zrtest::LogCapture log;
  EXPECT_FALSE(SGImageProcessor().import(path, 0, false));
  EXPECT_EQ(log.count("claims 4334 x 9984 pixels, more than its"), 1u) << log.text();
}

// 4 × 4 needs 64 bytes and 1 × 1 needs 4 against the stream's 16; 65536 × 65536 is 2^32, which
// wraps to 0 in 32 bits; 40000 is the width alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileContainer,
    ::testing::Values(HostileCase{"TruncatedStream", truncated(containerBytes(2, 2, kPixels), 6)},
                      HostileCase{"HeaderClaimsMorePixels", containerBytes(4, 4, kPixels)},
                      HostileCase{"HeaderClaimsFewerPixels", containerBytes(1, 1, kPixels)},
                      HostileCase{"SizeWrapsIn32Bits", containerBytes(65536, 65536, kPixels)},
                      HostileCase{"SizeAboveAnyTexture", containerBytes(40000, 1, kPixels)},
                      HostileCase{"ZeroWidth", containerBytes(0, 2, kPixels)},
                      HostileCase{"NotAStream", withGarbageStream()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
