#include "SGImagePixels.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Byte offsets of FreeImage's 32-bit pixels on a little-endian machine.
constexpr int kBlue = 0, kGreen = 1, kRed = 2, kAlpha = 3;

// product[a][c] = c × (a × 0.003921569f), truncated: the premultiplication of one colour byte, looked up.
struct PremultiplyTable {
  std::array<std::array<uint8_t, 256>, 256> product;
  PremultiplyTable() {
    for (int a = 0; a < 256; ++a) {
      float factor = static_cast<float>(a) * 0.003921569f;
      for (int c = 0; c < 256; ++c) product[a][c] = static_cast<uint8_t>(static_cast<float>(c) * factor);
    }
  }
};

const PremultiplyTable& premultiplyTable() {
  static const PremultiplyTable table;
  return table;
}

template <class Visit>
bool allPixels(const SGPixelRows& rows, Visit visit) {
  for (uint32_t y = 0; y < rows.height; ++y) {
    const uint8_t* p = rows.bits + y * rows.pitch;
    for (uint32_t x = 0; x < rows.width; ++x, p += 4) {
      if (!visit(p)) return false;
    }
  }
  return true;
}

}  // namespace

bool SGRowsLookPremultiplied(const SGPixelRows& rows) {
  return allPixels(rows, [](const uint8_t* p) {
    uint8_t a = p[kAlpha];
    return a == 255 || (a >= p[kRed] && a >= p[kGreen] && a >= p[kBlue]);
  });
}

bool SGRowsHaveTranslucency(const SGPixelRows& rows) {
  return !allPixels(rows, [](const uint8_t* p) { return p[kAlpha] == 255; });
}

void SGCopyRowsSwapped(const SGPixelRows& rows, uint8_t* out) {
  static_assert(kBlue == 0 && kRed == 2, "the swap below trades the first and third bytes of each pixel");
  // A pixel a word at a time, which the compiler turns into vector shuffles: a launch image is decoded before the
  // first frame.
  const size_t width = rows.width;  // in locals: `out` could alias the rows' fields as far as the compiler knows
  for (uint32_t y = 0; y < rows.height; ++y) {
    const uint8_t* row = rows.bits + y * rows.pitch;
    for (size_t x = 0; x < width; ++x) {
      uint32_t pixel;
      memcpy(&pixel, row + x * 4, 4);
      pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
      memcpy(out + x * 4, &pixel, 4);
    }
    out += width * 4;
  }
}

void SGCopyRowsPremultiplied(const SGPixelRows& rows, uint8_t* out) {
  const auto& product = premultiplyTable().product;
  allPixels(rows, [&out, &product](const uint8_t* p) {
    const auto& scale = product[p[kAlpha]];
    out[0] = scale[p[kRed]];
    out[1] = scale[p[kGreen]];
    out[2] = scale[p[kBlue]];
    out[3] = p[kAlpha];
    out += 4;
    return true;
  });
}

uint8_t SGLargestAlpha(const uint8_t* rgba, size_t count) {
  uint8_t largest = 0;
  for (size_t i = 0; i < count; ++i) largest = std::max(largest, rgba[i * 4 + 3]);
  return largest;
}

void SGPackPixelsTo16Bits(uint8_t* rgba, size_t count, bool withAlpha) {
  // Word i is written over bytes 2i and 2i+1, never ahead of pixel i's own bytes at 4i, so the packing runs in
  // place from the start.
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba + i * 4;
    uint16_t word = withAlpha ? static_cast<uint16_t>((p[0] >> 4) | (p[1] >> 4) << 4 | (p[2] >> 4) << 8 |
                                                      (p[3] >> 4) << 12)
                              : static_cast<uint16_t>((p[0] >> 3) | (p[1] >> 3) << 5 | (p[2] >> 3) << 10);
    memcpy(rgba + i * 2, &word, sizeof word);
  }
}
