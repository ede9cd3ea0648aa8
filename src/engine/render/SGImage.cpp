#include "SGImage.h"

#include <GLES2/gl2.h>

#include "SGRendererSwitch.h"

SGImage::SGImage(uint32_t texture, int32_t textureWidth, int32_t textureHeight, const SGTextureRect& rect,
                 int32_t premultiplied)
    : texture(texture), textureWidth(textureWidth), textureHeight(textureHeight), rect(rect),
      premultiplied(premultiplied) {
  updateSize();
}

int32_t SGImage::getWidth() const { return static_cast<int32_t>(static_cast<float>(textureWidth) * rect.getWidth()); }

int32_t SGImage::getHeight() const {
  return static_cast<int32_t>(static_cast<float>(textureHeight) * rect.getHeight());
}

void SGImage::updateSize() {
  width = getWidth();
  height = getHeight();
}

void SGImage::freeImage() {
  GLuint name = texture;
  // Told first: the renderer may still hold drawing of this texture that must reach GL while it exists.
  SGNotifyTextureDeleted(name);
  glDeleteTextures(1, &name);
  texture = 0;
}
