// Image files: the engine's "zrimage" container and every format FreeImage reads, imported into a pixel buffer,
// the clear margins found when such pixels are baked, and the header probe that reads a file's size.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "SGClearMargins.h"
#include "SGImageProcessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrfuzz::InputFile file(".img");
  const std::string& path = file.write(data, size);
  SGImageProcessor processor;
  if (auto buffer = processor.import(path, 0, false)) {
    zrfuzz::require(buffer->data != nullptr, "an imported image has its pixels");
    zrfuzz::require(buffer->width > 0 && buffer->height > 0, "an imported image has a size");
    if (buffer->format == SGImageBuffer::RGBA8888) {
      const int32_t w = buffer->textureWidth, h = buffer->textureHeight;
      const SGClearMargins m = SGClearMarginsOf(buffer->data, w, h);
      const bool clear = m == SGClearMargins{w, w, h, h};
      zrfuzz::require(clear || (m.firstColumns + m.lastColumns < w && m.firstRows + m.lastRows < h),
                      "clear margins leave a texel between them unless the image is clear");
    }
  }
  int32_t width = 0, height = 0;
  processor.readDimensions(path, false, &width, &height);
  return 0;
}
