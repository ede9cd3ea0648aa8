// Textures of text: measured and drawn by ZRTextLayout, uploaded as white premultiplied RGBA.
#include <algorithm>

#include "Texture2D.h"
#include "ZRTextLayout.h"

bool Texture2D::initWithString(const std::string& string, TextAlignment alignment, const std::string& fontName,
                               double fontSize) {
  return initWithString(string, alignment, fontName, fontSize, 0, 0);
}

bool Texture2D::initWithString(const std::string& string, TextAlignment alignment, const std::string& fontName,
                               double fontSize, uint32_t desiredWidth, uint32_t desiredHeight) {
  uint32_t largest = largestTextureSide();
  // NaN fails both tests; a font taller than the largest texture could never fit one.
  if (!(fontSize > 0.0) || !(fontSize <= largest)) return false;
  ZRTextLayout layout(string, fontName, fontSize);
  uint64_t width = desiredWidth;
  uint64_t height = desiredHeight;
  if (desiredWidth == 0 || desiredHeight == 0) {
    uint32_t lineWidth = 0, lineHeight = 0;
    layout.measureLine(&lineWidth, &lineHeight);
    width = lineWidth;
    height = static_cast<uint64_t>(lineHeight) * (std::count(string.begin(), string.end(), '\n') + 1);
  }
  // Empty content would give 0/0 texture coordinates; content beyond the largest texture cannot be uploaded, and
  // is refused before anything of its size is allocated.
  if (width == 0 || height == 0 || width > largest || height > largest) return false;
  uint32_t pixelsWide = powerOfTwoAtLeast(static_cast<uint32_t>(width));
  uint32_t pixelsHigh = powerOfTwoAtLeast(static_cast<uint32_t>(height));
  if (pixelsWide > largest || pixelsHigh > largest) return false;
  ZRSurfacePtr surface =
      layout.render(static_cast<uint32_t>(width), static_cast<uint32_t>(height), alignment);
  if (!surface) return false;
  return initWithSurface(surface.get(), RGBA8888, pixelsWide, pixelsHigh,
                         Size{static_cast<double>(width), static_cast<double>(height)});
}
