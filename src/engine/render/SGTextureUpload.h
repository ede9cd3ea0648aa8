// The one way textures are made from pixels in memory.
#pragma once

#include <GLES2/gl2.h>

// Creates a texture (clamped on both axes, linear filters, no mipmaps), leaves it bound on the active unit and
// uploads width × height pixels of `format` and `type`, rows packed tightly; returns its name.
GLuint SGUploadTexture(GLenum format, GLenum type, GLsizei width, GLsizei height, const void* pixels);
