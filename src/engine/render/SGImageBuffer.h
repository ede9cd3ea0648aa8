// An image that also owns its pixels, ready to be uploaded into a texture with bake().
#pragma once

#include <cstdint>

#include "SGImage.h"

class SGImageBuffer : public SGImage {
 public:
  enum Format : int32_t {
    RGBA8888 = 1,  // bytes R, G, B, A
    RGB555 = 2,    // one 16-bit word: R in bits 0-4, G in 5-9, B in 10-14
    RGBA4444 = 3,  // one 16-bit word: R in bits 0-3, G in 4-7, B in 8-11, A in 12-15
    A8 = 4,        // alpha only
  };

  // Pixels are left uninitialised; data is null when they cannot be allocated. Any other format stops the
  // program.
  SGImageBuffer(int32_t width, int32_t height, Format format);
  ~SGImageBuffer() override;
  SGImageBuffer(const SGImageBuffer&) = delete;
  SGImageBuffer& operator=(const SGImageBuffer&) = delete;

  static uint32_t bytesPerPixel(Format format);

  // Uploads the pixels into a new texture (clamped, linear, no mipmaps, exactly the buffer's size), leaves it
  // bound on the active unit and stores its name in texture.
  void bake();
  // Makes the pixel array `bytes` long, keeping its start; false (pixels unchanged) when that fails.
  bool resize(uint32_t bytes);

  uint8_t* data = nullptr;
  uint32_t size = 0;
  Format format;
};
