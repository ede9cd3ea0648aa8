// Frames compared with golden PNG files kept in the source tree, each channel of each pixel within a tolerance.
//
// Golden files are written, not compared, when the environment variable ZR_WRITE_GOLDEN is set to 1: run the tests
// once that way after a change that legitimately moves pixels, look at the new PNGs, and commit them. Every other
// run compares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrtest {

// RGBA rows, bottom row first (as glReadPixels gives them).
struct RgbaFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// The PNG at `path` as RGBA; an empty frame when it cannot be read.
RgbaFrame readPNG(const std::string& path);
// Writes the frame as a PNG; answers an empty text, or what went wrong.
std::string writePNG(const RgbaFrame& frame, const std::string& path);

// The part of `frame` of `width` x `height` pixels whose top-left corner is (x, y), counted from the frame's top-left
// corner; the part must lie inside the frame.
RgbaFrame cropFrame(const RgbaFrame& frame, int x, int y, int width, int height);

// Compares the frame with the golden PNG at `path`: empty when they have the same size and every channel is
// within `tolerance`, else what differs (how many pixels, the first one and both colours). With ZR_WRITE_GOLDEN=1
// the frame is written to `path` instead.
std::string compareWithGoldenPNG(const RgbaFrame& frame, const std::string& path, int tolerance);

}  // namespace zrtest
