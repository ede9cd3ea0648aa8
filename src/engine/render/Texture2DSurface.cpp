// Texture pixels from cairo image surfaces, shared by the text and image initialisers.
#include <cairo.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "SGImagePixels.h"
#include "Texture2D.h"
#include "ZRCairoSurface.h"

// cairo keeps 32-bit pixels as native words; read as bytes they are B, G, R, A (or x) only on little-endian
// machines, which is what the row conversions below rely on.
static_assert(std::endian::native == std::endian::little);

namespace {

uint32_t bytesPerTexel(Texture2D::PixelFormat format) {
  return format == Texture2D::RGBA8888 ? 4 : format == Texture2D::RGB565 ? 2 : 1;
}

uint16_t packRGB565(const uint8_t* xrgb) {
  return static_cast<uint16_t>((xrgb[2] >> 3) << 11 | (xrgb[1] >> 2) << 5 | xrgb[0] >> 3);
}

void copyRow(const uint8_t* row, uint32_t width, Texture2D::PixelFormat format, uint8_t* out) {
  switch (format) {
    case Texture2D::RGBA8888:
      SGCopyRowsSwapped(SGPixelRows{row, 0, width, 1}, out);
      break;
    case Texture2D::RGB565:
      for (uint32_t x = 0; x < width; ++x) {
        uint16_t word = packRGB565(row + x * 4);
        memcpy(out + x * 2, &word, sizeof word);
      }
      break;
    case Texture2D::A8:
      memcpy(out, row, width);
      break;
  }
}

}  // namespace

void ZRSurfaceDeleter::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

bool Texture2D::initWithSurface(cairo_surface_t* surface, PixelFormat format, uint32_t pixelsWide,
                                uint32_t pixelsHigh, Size contentSize) {
  cairo_surface_flush(surface);
  const uint8_t* bits = cairo_image_surface_get_data(surface);
  auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
  auto width = static_cast<uint32_t>(cairo_image_surface_get_width(surface));
  auto rows = static_cast<uint32_t>(cairo_image_surface_get_height(surface));
  if (!bits || width > pixelsWide || rows > pixelsHigh) return false;
  size_t rowBytes = static_cast<size_t>(pixelsWide) * bytesPerTexel(format);
  std::unique_ptr<uint8_t, decltype(&free)> texels(static_cast<uint8_t*>(calloc(pixelsHigh, rowBytes)), &free);
  if (!texels) return false;
  for (uint32_t r = 0; r < rows; ++r) {
    copyRow(bits + (rows - 1 - r) * stride, width, format, texels.get() + r * rowBytes);
  }
  return initWithData(texels.get(), format, pixelsWide, pixelsHigh, contentSize);
}
