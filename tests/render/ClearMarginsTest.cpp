// The clear margins of a texture: the zero texels along each of its edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SGClearMargins.h"
#include "RenderTestSupport.h"
#include "SGImageBuffer.h"

namespace {

// RGBA texels from rows of characters, row 0 first: '.' is transparent black, 'a' transparent with a colour
// (not clear: it still adds under additive blending), anything else opaque.
std::vector<uint8_t> texels(const std::vector<std::string>& rows) {
  std::vector<uint8_t> out;
  for (const std::string& row : rows) {
    for (char c : row) {
      const uint8_t value = c == '.' ? 0 : 200;
      out.insert(out.end(), {value, value, value, static_cast<uint8_t>(c == '.' || c == 'a' ? 0 : 255)});
    }
  }
  return out;
}

TEST(ClearMargins, AreTheZeroTexelsAlongEachEdge) {
  const struct {
    std::vector<std::string> rows;
    SGClearMargins margins;
  } cases[] = {
      {{"####", "####"}, {0, 0, 0, 0}},
      {{"....", ".##.", ".##.", "...."}, {1, 1, 1, 1}},
      // Every row narrows the columns: the widest row decides.
      {{".....", "..#..", ".#...", "....."}, {1, 2, 1, 1}},
      {{"#....", ".....", "....."}, {0, 4, 0, 2}},
      // A clear row between two others is not a margin.
      {{"..#..", ".....", "..#.."}, {2, 2, 0, 0}},
      {{"..a.."}, {2, 2, 0, 0}},
      {{"...", "..."}, {3, 3, 2, 2}},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> pixels = texels(c.rows);
    const auto width = static_cast<int32_t>(c.rows[0].size());
    const auto height = static_cast<int32_t>(c.rows.size());
    EXPECT_EQ(SGClearMarginsOf(pixels.data(), width, height), c.margins) << c.rows[0] << " (" << height << " rows)";
  }
}

class ClearMarginsOfUploads : public zrtest::GLTest {};

TEST_F(ClearMarginsOfUploads, AreKeptWithTheImageOnlyForRGBAPixels) {
  const std::vector<uint8_t> bordered = texels({"...", ".#.", "..."});
  SGImageBuffer rgba(3, 3, SGImageBuffer::RGBA8888);
  std::copy(bordered.begin(), bordered.end(), rgba.data);
  rgba.bake();
  EXPECT_EQ(rgba.clearMargins, (SGClearMargins{1, 1, 1, 1}));
  rgba.freeImage();

  // A zero word of 5-5-5 pixels is opaque black once uploaded: no margin.
  SGImageBuffer rgb(3, 3, SGImageBuffer::RGB555);
  std::fill(rgb.data, rgb.data + rgb.size, 0);
  rgb.bake();
  EXPECT_EQ(rgb.clearMargins, SGClearMargins{});
  rgb.freeImage();
}

}  // namespace
