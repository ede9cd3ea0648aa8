#include "SGRendererSwitch.h"

bool ZRShouldUseGLES2 = false;

namespace {
SGTextureDeletedHandler g_textureDeleted = nullptr;
}

void SGSetTextureDeletedHandler(SGTextureDeletedHandler handler) { g_textureDeleted = handler; }

void SGNotifyTextureDeleted(uint32_t texture) {
  if (ZRShouldUseGLES2 && g_textureDeleted) g_textureDeleted(texture);
}
