// The process-wide renderer switch and the notice of deleted textures that the ES 2.0 renderer listens to.
#pragma once

#include <cstdint>

// Set by the shell when it creates its OpenGL ES 2.0 game view; scenes and spaces built afterwards draw with the
// ES 2.0 render manager.
extern bool ZRShouldUseGLES2;

// Receives every texture name that SGImage::freeImage deletes while ZRShouldUseGLES2 is set, just before it is
// deleted, so the ES 2.0 renderer can draw what it still holds of it and its bound-texture cache can forget it.
// Null (the default) ignores the notices.
using SGTextureDeletedHandler = void (*)(uint32_t texture);
void SGSetTextureDeletedHandler(SGTextureDeletedHandler handler);
void SGNotifyTextureDeleted(uint32_t texture);

// Receives a notice whenever an upload here binds a texture behind the ES 2.0 renderer's back, so that its
// bound-texture cache stops trusting what it last bound. Null (the default) ignores the notices.
using SGTextureBindingChangedHandler = void (*)();
void SGSetTextureBindingChangedHandler(SGTextureBindingChangedHandler handler);
void SGNotifyTextureBindingChanged();
