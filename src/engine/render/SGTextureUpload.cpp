#include "SGTextureUpload.h"

#include "SGRendererSwitch.h"

GLuint SGUploadTexture(GLenum format, GLenum type, GLsizei width, GLsizei height, const void* pixels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  SGNotifyTextureBindingChanged();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Rows are packed tightly; with GL's default 4-byte row alignment, rows of 1- and 2-byte pixels whose width is
  // not a multiple of 4 would be read past the end of the array.
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, type, pixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  return name;
}
