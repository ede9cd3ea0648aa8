/*
 * Keeps the two notice handlers in file-level pointers; each notify call forwards only while
 * ZRShouldUseGLES2 is set and a handler is registered, otherwise the notice is dropped.
 */
#include "SGRendererSwitch.h"

bool ZRShouldUseGLES2 = false;

namespace {
SGTextureDeletedHandler g_textureDeleted = nullptr;
SGTextureBindingChangedHandler g_bindingChanged = nullptr;
}

void SGSetTextureDeletedHandler(SGTextureDeletedHandler handler) { g_textureDeleted = handler; }

void SGNotifyTextureDeleted(uint32_t texture) {
  if (ZRShouldUseGLES2 && g_textureDeleted) g_textureDeleted(texture);
}

void SGSetTextureBindingChangedHandler(SGTextureBindingChangedHandler handler) { g_bindingChanged = handler; }

void SGNotifyTextureBindingChanged() {
  if (ZRShouldUseGLES2 && g_bindingChanged) g_bindingChanged();
}
