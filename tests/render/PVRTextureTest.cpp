// PVRTC files: the header, the levels cut from the data, what is refused, and the upload, which this machine's
// GL (no IMG PVRTC formats on Mesa) refuses without leaving a texture behind.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PVRTexture.h"
#include "RenderTestSupport.h"

namespace {

using zrtest::GLTest;
using zrtest::LogCapture;
using zrtest::TempDir;

// Writes `value` little-endian at `offset`; the string must already reach offset + 4.
void put32(std::string* bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A file of the given header fields followed by `dataBytes` bytes of data (each byte its offset, mod 251).
std::string pvrFile(uint32_t width, uint32_t height, uint32_t flags, uint32_t dataLength, size_t dataBytes,
                    uint32_t alphaMask = 0, const char* tag = "PVR!") {
  // A 52-byte header holds the header size at 0, height at 4, width at 8, flags at 16, data length
  // at 20, alpha mask at 40 and the tag at 44; every other field stays zero.
  std::string bytes(52, '\0');
  put32(&bytes, 0, 52);
  put32(&bytes, 4, height);
  put32(&bytes, 8, width);
  put32(&bytes, 16, flags);
  put32(&bytes, 20, dataLength);
  put32(&bytes, 40, alphaMask);
  memcpy(&bytes[44], tag, 4);
  // A period of 251 rather than 256 tells levels apart: the byte at data offset 512 is 10, not 0.
  for (size_t i = 0; i < dataBytes; ++i) bytes.push_back(static_cast<char>(i % 251));
  return bytes;
}

bool unpack(PVRTexture* texture, const std::string& bytes) {
  // Feeds the whole file, header included, to the parser.
  return texture->unpackPVRData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::vector<size_t> levelSizes(const PVRTexture& texture) {
  std::vector<size_t> sizes;
  for (const auto& level : texture.imageData()) sizes.push_back(level.size());
  return sizes;
}

TEST(PVRTextureData, LevelsAreCutFromTheData) {
  struct Case {
    const char* name;
    uint32_t width, height, flags, dataLength, alphaMask;
    std::vector<size_t> levels;
    uint32_t format;
  };
  // For example, 4-bit 32×32 has 8 × 8 blocks of 8 bytes, which is 512, then 128 at 16×16, then 32
  // for 8×8 and for each smaller level, which is floored at 2 × 2 blocks. 2-bit 32×32 has 4 × 8
  // blocks, giving 256, then 64, then 32, where the data ends.
  const Case cases[] = {
      // 4-bit: (w/4 × h/4) blocks of 8 bytes, at least 2 × 2; the size halves down to 1.
      {"4-bit 32x32", 32, 32, 25, 512 + 128 + 32 + 32 + 32 + 32, 0, {512, 128, 32, 32, 32, 32},
       PVRTexture::kFormat4Bpp},
      // 2-bit: (w/8 × h/4) blocks.
      {"2-bit 32x32", 32, 32, 24, 256 + 64 + 32, 0xFF000000, {256, 64, 32}, PVRTexture::kFormat2Bpp},
      {"4-bit 64x16, one level", 64, 16, 25, 512, 1, {512}, PVRTexture::kFormat4Bpp},
      // Only the low byte of the flags names the format.
      {"flags above the low byte", 16, 16, 0x00018019, 128, 0, {128}, PVRTexture::kFormat4Bpp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = pvrFile(c.width, c.height, c.flags, c.dataLength, c.dataLength);
    // pvrFile left the mask at 0; the case's mask is written afterwards, and hasAlpha must follow
    // whether it is nonzero.
    put32(&bytes, 40, c.alphaMask);
    PVRTexture texture;
    ASSERT_TRUE(unpack(&texture, bytes));
    EXPECT_EQ(levelSizes(texture), c.levels);
    EXPECT_EQ(texture.width(), c.width);
    EXPECT_EQ(texture.height(), c.height);
    EXPECT_EQ(texture.internalFormat(), c.format);
    EXPECT_EQ(texture.hasAlpha(), c.alphaMask != 0);
    EXPECT_EQ(texture.imageData()[0][1], 1);  // the data starts at byte 52
  }
  // The second level follows the first.
  PVRTexture texture;
  // 640 bytes are the first two 4-bit levels of a 32×32 image, 512 + 128.
  ASSERT_TRUE(unpack(&texture, pvrFile(32, 32, 25, 640, 640)));
  EXPECT_EQ(texture.imageData()[1][0], static_cast<uint8_t>(512 % 251));
}

TEST(PVRTextureData, MalformedFilesAreRefusedAndChangeNothing) {
  // In "a last level cut short" the first level's 512 bytes are present, but the second level has
  // only 100 of the 128 it needs.
  const std::pair<const char*, std::string> cases[] = {
      {"format byte 26", pvrFile(16, 16, 26, 128, 128)},
      {"no format", pvrFile(16, 16, 0, 128, 128)},
      {"wrong tag", pvrFile(16, 16, 25, 128, 128, 0, "PVR?")},
      {"shorter than the header", pvrFile(16, 16, 25, 0, 0).substr(0, 51)},
      {"data past the end of the file", pvrFile(16, 16, 25, 129, 128)},
      {"huge data length", pvrFile(16, 16, 25, 0xFFFFFFFF, 128)},
      {"no data", pvrFile(16, 16, 25, 0, 0)},
      {"a last level cut short", pvrFile(32, 32, 25, 512 + 100, 612)},
      {"wider than the largest image", pvrFile(32768, 8, 25, 131072, 131072)},
      {"no width", pvrFile(0, 8, 25, 32, 32)},
  };
  PVRTexture texture;
  // A good 16×8 2-bit file is unpacked first, one level of 2 × 2 blocks or 32 bytes; every refusal
  // after it must leave these fields as they were.
  ASSERT_TRUE(unpack(&texture, pvrFile(16, 8, 24, 32, 32, 1)));
  for (const auto& [name, bytes] : cases) {
    EXPECT_FALSE(unpack(&texture, bytes)) << name;
    EXPECT_EQ(levelSizes(texture), std::vector<size_t>{32}) << name;
    EXPECT_EQ(texture.width(), 16u) << name;
    EXPECT_EQ(texture.internalFormat(), PVRTexture::kFormat2Bpp) << name;
  }
}

bool glTakesPVRTC() {
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // A substring search of the extension list; a null string from glGetString counts as no support.
  return extensions && strstr(extensions, "GL_IMG_texture_compression_pvrtc");
}

class PVRTextureUpload : public GLTest {};

TEST_F(PVRTextureUpload, UploadsWhereGLTakesPVRTCAndLeavesNoTextureWhereItDoesNot) {
  PVRTexture texture;
  // 672 = 512 + 128 + 32, three levels of a 32×32 4-bit image.
  ASSERT_TRUE(unpack(&texture, pvrFile(32, 32, 25, 672, 672)));
  LogCapture log;
  int before = liveTextureCount();
  // The count taken before shows whether a refused upload deletes the name it generated.
  bool created = texture.createGLTexture();
  if (glTakesPVRTC()) {
    EXPECT_TRUE(created);
    EXPECT_NE(texture.name(), 0u);
    // After a successful upload the unpacked levels are released.
    EXPECT_TRUE(texture.imageData().empty());
    GLuint name = texture.name();
    glDeleteTextures(1, &name);
  } else {
    EXPECT_FALSE(created);
    EXPECT_EQ(texture.name(), 0u);
    EXPECT_EQ(liveTextureCount(), before);
    // 0x0500 is GL_INVALID_ENUM: the compressed format is unknown to this GL, and level 0 fails
    // first.
    EXPECT_EQ(log.count("Error uploading compressed texture level: 0. glError: 0x0500"), 1u) << log.text();
  }
  // Nothing unpacked, nothing to upload.
  PVRTexture empty;
  // A texture with no unpacked levels creates nothing.
  EXPECT_FALSE(empty.createGLTexture());
}

TEST_F(PVRTextureUpload, FilesAndFileURLsAreReadOthersAreNot) {
  // Every case below expects a null result, since even readable files fail at the upload on such a
  // GL.
  if (glTakesPVRTC()) GTEST_SKIP() << "the outcomes below assume a GL without PVRTC";
  TempDir dir;
  std::string good = dir.write("a b.pvr", pvrFile(16, 16, 25, 128, 128));
  std::string refused = dir.write("bad.pvr", pvrFile(16, 16, 26, 128, 128));
  struct Case {
    std::string source;
    bool url;
    bool reachesUpload;  // read and unpacked, then refused by GL
  };
  // Only the good file gets as far as the upload, given as a path or as a file URL with %20 for
  // its space, with or without localhost. An unknown format, a missing file, a folder, an http URL
  // and a path passed as a URL all stop before it.
  const Case cases[] = {
      {good, false, true},
      {"file://" + dir.str() + "/a%20b.pvr", true, true},
      {"file://localhost" + dir.str() + "/a%20b.pvr", true, true},
      {refused, false, false},
      {dir.str() + "/missing.pvr", false, false},
      {dir.str(), false, false},  // a folder
      {"http://127.0.0.1/a.pvr", true, false},
      {good, true, false},  // a path is no URL
  };
  for (const Case& c : cases) {
    LogCapture log;
    int before = liveTextureCount();
    auto texture = c.url ? PVRTexture::pvrTextureWithContentsOfURL(c.source)
                         : PVRTexture::pvrTextureWithContentsOfFile(c.source);
    EXPECT_EQ(texture, nullptr) << c.source;
    EXPECT_EQ(log.contains("Error uploading compressed texture level"), c.reachesUpload) << c.source;
    // No case, whether refused early or late, leaves a texture name in use.
    EXPECT_EQ(liveTextureCount(), before) << c.source;
  }
}

}  // namespace
