#include "ZRTextImage.h"

#include <GLES2/gl2.h>

#include "Texture2D.h"
#include "ZRScreenInfo.h"

namespace {

Texture2D::TextAlignment textAlignment(ZRTextAlignment alignment) {
  switch (alignment) {
    case ZRTextAlignmentLeft:
      return Texture2D::AlignLeft;
    case ZRTextAlignmentRight:
      return Texture2D::AlignRight;
    default:
      return Texture2D::AlignCenter;
  }
}

// A script's box side as a whole number of pixels. Negative and NaN sides count as 0 (measure the text); sides
// too large for 32 bits saturate, and are then refused as larger than any texture.
uint32_t desiredSide(double side) {
  if (!(side > 0.0)) return 0;
  if (side >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(side);
}

}  // namespace

SGImage ZRImageFromString(const std::string& text, const std::string& fontName, float fontSize,
                          ZRTextAlignment alignment, bool useDesiredSize, float desiredWidth, float desiredHeight) {
  bool doubled = zrplatform::mainScreen().scale == 2.0;
  double factor = doubled ? 2.0 : 1.0;
  Texture2D texture;
  bool made = useDesiredSize ? texture.initWithString(text, textAlignment(alignment), fontName, fontSize * factor,
                                                      desiredSide(desiredWidth * factor),
                                                      desiredSide(desiredHeight * factor))
                             : texture.initWithString(text, textAlignment(alignment), fontName, fontSize * factor);
  if (!made) return SGImage();
  auto divisor = static_cast<uint32_t>(factor);
  auto textureWidth = static_cast<int32_t>(texture.pixelsWide() / divisor);
  auto textureHeight = static_cast<int32_t>(texture.pixelsHigh() / divisor);
  if (textureWidth < 1 || textureHeight < 1) {
    // A one-texel side halves to 0, which readers take for "no image" and would never delete.
    GLuint name = texture.name();
    glDeleteTextures(1, &name);
    return SGImage();
  }
  return SGImage(texture.name(), textureWidth, textureHeight,
                 SGTextureRect{0.0f, 0.0f, texture.maxS(), texture.maxT()}, 0);
}
