#include "GoldenPNG.h"

#include <FreeImage.h>

#include <cstdlib>
#include <sstream>

namespace zrtest {
namespace {

// Only the exact text "1" switches to writing; unset, "true" or "yes" all compare.
bool writeGoldenRequested() {
  const char* value = std::getenv("ZR_WRITE_GOLDEN");
  return value && std::string(value) == "1";
}

const uint8_t* pixelAt(const RgbaFrame& frame, int x, int y) {
  // Each pixel is four bytes and each row is width pixels, so with width 10, (3, 2) starts at byte
  // (2*10+3)*4 = 92. Widening y first keeps the product in size_t.
  return &frame.pixels[(static_cast<size_t>(y) * frame.width + x) * 4];
}

bool near(const uint8_t* a, const uint8_t* b, int tolerance) {
  // The uint8_t channels promote to int, so the difference can be negative before abs. With
  // tolerance 2, 200 against 203 fails.
  for (int channel = 0; channel < 4; ++channel)
    if (std::abs(a[channel] - b[channel]) > tolerance) return false;
  return true;
}

std::string describe(const uint8_t* p) {
  std::ostringstream text;
  // The int() casts print numbers instead of streaming each byte as a character.
  text << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ", " << int(p[3]) << ")";
  return text.str();
}

}  // namespace

// FreeImage keeps 32-bit pixels as BGRA in memory on this little-endian machine, with scan line 0 at the bottom,
// as GL reads them.
RgbaFrame readPNG(const std::string& path) {
  RgbaFrame frame;
  FIBITMAP* loaded = FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT);
  // An unreadable file gives a 0x0 frame with no pixels, which compareWithGoldenPNG reports as no
  // readable golden.
  if (!loaded) return frame;
  // Converting to 32 bits lets the loop read four bytes per pixel whatever depth the PNG stored;
  // the loaded original is not needed after that.
  FIBITMAP* bitmap = FreeImage_ConvertTo32Bits(loaded);
  FreeImage_Unload(loaded);
  if (!bitmap) return frame;
  frame.width = static_cast<int>(FreeImage_GetWidth(bitmap));
  frame.height = static_cast<int>(FreeImage_GetHeight(bitmap));
  for (int y = 0; y < frame.height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < frame.width; ++x)
      frame.pixels.insert(frame.pixels.end(), {line[x * 4 + FI_RGBA_RED], line[x * 4 + FI_RGBA_GREEN],
                                               line[x * 4 + FI_RGBA_BLUE], line[x * 4 + FI_RGBA_ALPHA]});
  }
  FreeImage_Unload(bitmap);
  return frame;
}

std::string writePNG(const RgbaFrame& frame, const std::string& path) {
  FIBITMAP* bitmap = FreeImage_Allocate(frame.width, frame.height, 32);
  if (!bitmap) return "cannot allocate a bitmap for " + path;
  // Rows go out in the same order readPNG reads them in, so writing a frame and reading it back
  // keeps its rows in place.
  for (int y = 0; y < frame.height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* p = pixelAt(frame, x, y);
      line[x * 4 + FI_RGBA_RED] = p[0];
      line[x * 4 + FI_RGBA_GREEN] = p[1];
      line[x * 4 + FI_RGBA_BLUE] = p[2];
      line[x * 4 + FI_RGBA_ALPHA] = p[3];
    }
  }
  const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT);
  FreeImage_Unload(bitmap);
  // An empty text means success, the same convention as compareWithGoldenPNG's empty pass.
  return saved ? "" : "cannot write " + path;
}

RgbaFrame cropFrame(const RgbaFrame& frame, int x, int y, int width, int height) {
  RgbaFrame part{width, height, {}};
  part.pixels.reserve(static_cast<size_t>(width) * height * 4);
  // The top-left row y+row is stored at frame.height-1-(y+row). With height 10, y 2 and crop
  // height 3, the loop copies stored rows 5, 6 and 7, so the part is bottom-first too.
  for (int row = height - 1; row >= 0; --row) {  // rows are stored bottom first
    const uint8_t* begin = pixelAt(frame, x, frame.height - 1 - (y + row));
    // Each row is one contiguous run of width*4 bytes from column x, which is why the rectangle
    // must lie inside the frame.
    part.pixels.insert(part.pixels.end(), begin, begin + static_cast<size_t>(width) * 4);
  }
  return part;
}

std::string compareWithGoldenPNG(const RgbaFrame& frame, const std::string& path, int tolerance) {
  // This check runs before any pixelAt call, so a malformed frame is never indexed.
  if (frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height * 4) return "the frame has the wrong size";
  // In write mode writePNG's answer is returned, so a failed write still fails the test and no
  // comparison happens.
  if (writeGoldenRequested()) return writePNG(frame, path);
  const RgbaFrame golden = readPNG(path);
  if (golden.pixels.empty()) return "no readable golden PNG at " + path;
  if (golden.width != frame.width || golden.height != frame.height) {
    return "the golden PNG at " + path + " is " + std::to_string(golden.width) + "x" +
           std::to_string(golden.height) + ", the frame " + std::to_string(frame.width) + "x" +
           std::to_string(frame.height);
  }
  int differing = 0;
  std::string first;
  // The loop counts every pixel outside the tolerance but describes only the first in stored
  // order. Its y therefore counts from the bottom row.
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* actual = pixelAt(frame, x, y);
      const uint8_t* wanted = pixelAt(golden, x, y);
      if (near(actual, wanted, tolerance)) continue;
      // The post-increment sees 0 only on the first mismatch.
      if (differing++ == 0)
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + describe(actual) + ", golden " +
                describe(wanted);
    }
  }
  if (differing == 0) return "";
  return std::to_string(differing) + " pixels differ from " + path + "; first " + first;
}

}  // namespace zrtest
