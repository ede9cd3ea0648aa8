/*
 * Copies bottom-first RGBA pixels into a 32-bit FreeImage bitmap, channel by channel in
 * FreeImage's order, and saves it as a PNG.
 */
#include "Screenshot.h"

#include <FreeImage.h>

namespace zrplayer {

bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32);
  if (!bitmap) {
    *error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " image";
    return false;
  }
  // FreeImage keeps its rows bottom first too, with its own channel order.
  for (int y = 0; y < height; ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, y);
    // Source rows are read as tight runs of width × 4 bytes with no size check, so rgba must hold
    // at least width × height × 4 bytes.
    const uint8_t* source = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x, source += 4, row += 4) {
      row[FI_RGBA_RED] = source[0];
      row[FI_RGBA_GREEN] = source[1];
      row[FI_RGBA_BLUE] = source[2];
      row[FI_RGBA_ALPHA] = source[3];
    }
  }
  bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT) != 0;
  // The bitmap is freed whether or not the save worked.
  FreeImage_Unload(bitmap);
  if (!saved) *error = "cannot write " + path;
  return saved;
}

}  // namespace zrplayer
