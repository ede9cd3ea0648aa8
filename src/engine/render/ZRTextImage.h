// Text rendered into an image: what the string-to-image node shows.
#pragma once

#include <cstdint>
#include <string>

#include "SGImage.h"

// How text sits in its box; any value other than left and right centres it.
enum ZRTextAlignment : int32_t {
  ZRTextAlignmentLeft = 0,
  ZRTextAlignmentCenter = 1,
  ZRTextAlignmentRight = 2,
};

// `text` in white on a new transparent texture (see Texture2D::initWithString), described as an image whose
// rectangle is the content: (0, 0, maxS, maxT), premultiplied 0. With `useDesiredSize` the box is desiredWidth ×
// desiredHeight when both are positive, else the measured text; a negative or NaN desired size counts as 0. On a
// main screen of scale exactly 2 the font and the box are doubled and the image reports half the texel size, so
// it measures the text in points. The image owns the texture. The empty image (no texture, nothing left behind)
// for empty content, a font size that is not positive, or a box or text larger than the largest texture.
SGImage ZRImageFromString(const std::string& text, const std::string& fontName, float fontSize,
                          ZRTextAlignment alignment, bool useDesiredSize, float desiredWidth, float desiredHeight);
