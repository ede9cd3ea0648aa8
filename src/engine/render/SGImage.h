// The engine's image value: a texture name with its size and the rectangle of it that the image shows. Copied
// field by field wherever images travel; it does not own its texture (only the texture's owner calls freeImage).
// The all-zero value is "no image".
#pragma once

#include <cstdint>

#include "SGClearMargins.h"
#include "SGTextureRect.h"

class SGImage {
 public:
  SGImage() = default;
  SGImage(uint32_t texture, int32_t textureWidth, int32_t textureHeight, const SGTextureRect& rect,
          int32_t premultiplied);
  virtual ~SGImage() = default;
  SGImage(const SGImage&) = default;
  SGImage& operator=(const SGImage&) = default;

  // Texture size × rectangle extent, as a single-precision product truncated toward zero.
  int32_t getWidth() const;
  int32_t getHeight() const;
  // Stores getWidth() and getHeight() in width and height, after the rectangle or texture size changed.
  void updateSize();
  // Deletes the texture and forgets its name (reporting it to the ES 2.0 renderer when that one is in use).
  void freeImage();

  int32_t width = 0;
  int32_t height = 0;
  uint32_t texture = 0;
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
  SGTextureRect rect;
  int32_t premultiplied = 0;
  // Known for textures baked from RGBA pixels; none (all zero) otherwise.
  SGClearMargins clearMargins;
};
