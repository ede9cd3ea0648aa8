// Pixel conversions of the importer: FreeImage's 32-bit rows (bytes B, G, R, A, bottom row first) into the
// buffer's R, G, B, A bytes, premultiplied or not, and the 16-bit packing.
#pragma once

#include <cstddef>
#include <cstdint>

struct SGPixelRows {
  const uint8_t* bits;
  size_t pitch;  // bytes from one row to the next
  uint32_t width;
  uint32_t height;
};

// False at the first pixel whose alpha is not 255 and is smaller than one of its colours (so it cannot be
// premultiplied already).
bool SGRowsLookPremultiplied(const SGPixelRows& rows);
// True when any pixel's alpha is below 255.
bool SGRowsHaveTranslucency(const SGPixelRows& rows);

// Writes the rows to `out` (width × 4 bytes a row) as R, G, B, A; the premultiplied form multiplies each colour
// by alpha × 0.003921569f, truncating.
void SGCopyRowsSwapped(const SGPixelRows& rows, uint8_t* out);
void SGCopyRowsPremultiplied(const SGPixelRows& rows, uint8_t* out);

// The largest alpha of `count` R, G, B, A pixels.
uint8_t SGLargestAlpha(const uint8_t* rgba, size_t count);
// Packs `count` R, G, B, A pixels in place into 16-bit words from the start of the array: four 4-bit fields
// (R lowest, A highest) with alpha, else three 5-bit fields (R lowest) with bit 15 clear.
void SGPackPixelsTo16Bits(uint8_t* rgba, size_t count, bool withAlpha);
