// The part of a texture an image shows, in texture coordinates (0 to 1 span the whole texture). x0 > x1 or
// y0 > y1 mirrors the image on that axis.
#pragma once

#include <cstdint>

enum SGAnchorMode : int32_t {
  SGAnchorStart = 0,
  SGAnchorCenter = 1,
  SGAnchorEnd = 2,
};

struct SGTextureRect {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;

  float getWidth() const;   // absolute extents
  float getHeight() const;
  void flipHorizontally();
  void flipVertically();
  // Keep `fraction` of the signed extent, anchored at the start, the centre or the end; a mirrored rectangle is
  // cropped toward its own start and end. Any other anchor changes nothing.
  void cropHorizontally(float fraction, SGAnchorMode anchor);
  void cropVertically(float fraction, SGAnchorMode anchor);
};
