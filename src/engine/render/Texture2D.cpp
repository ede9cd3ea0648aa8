/*
 * Uploads raw pixels as a Texture2D through SGUploadTexture, restores the caller's texture binding
 * and deletes the texture when GL reports an error; also gives the description text and two
 * helpers for power-of-two sides and the context's texture limit.
 */
#include "Texture2D.h"

#include <GLES2/gl2.h>

#include <cinttypes>
#include <cstdio>

#include "SGTextureUpload.h"
#include "ZRLog.h"

namespace {

// Maps the three pixel formats to glTexImage2D's format and type; any other value returns false
// and leaves both outputs unset.
bool uploadLayout(Texture2D::PixelFormat format, GLenum* glFormat, GLenum* type) {
  switch (format) {
    case Texture2D::RGBA8888:
      *glFormat = GL_RGBA;
      *type = GL_UNSIGNED_BYTE;
      return true;
    case Texture2D::RGB565:
      *glFormat = GL_RGB;
      *type = GL_UNSIGNED_SHORT_5_6_5;
      return true;
    case Texture2D::A8:
      *glFormat = GL_ALPHA;
      *type = GL_UNSIGNED_BYTE;
      return true;
  }
  return false;
}

}  // namespace

bool Texture2D::initWithData(const void* data, PixelFormat pixelFormat, uint32_t pixelsWide, uint32_t pixelsHigh,
                             Size contentSize) {
  GLenum glFormat = 0, type = 0;
  // Checked before any GL call, so a bad format leaves neither a texture nor a changed binding.
  if (!uploadLayout(pixelFormat, &glFormat, &type)) {
    LOGE("Texture2D", "Invalid pixel format");
    return false;
  }
  while (glGetError() != GL_NO_ERROR) {
  }  // earlier errors are not this upload's
  GLint previous = 0;
  // Read before the upload, because SGUploadTexture leaves the new texture bound.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  GLuint name = SGUploadTexture(glFormat, type, static_cast<GLsizei>(pixelsWide), static_cast<GLsizei>(pixelsHigh),
                                data);
  bool uploaded = glGetError() == GL_NO_ERROR;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  if (!uploaded) {  // a texture GL refused (too large, out of memory) would be an empty one
    glDeleteTextures(1, &name);
    return false;
  }
  m_name = name;
  m_contentSize = contentSize;
  m_pixelsWide = pixelsWide;
  m_pixelsHigh = pixelsHigh;
  m_pixelFormat = pixelFormat;
  // Content size over texture size gives the largest coordinates the content reaches: 100 of 128
  // pixels gives maxS 0.78125.
  m_maxS = static_cast<float>(contentSize.width / static_cast<double>(pixelsWide));
  m_maxT = static_cast<float>(contentSize.height / static_cast<double>(pixelsHigh));
  return true;
}

std::string Texture2D::description() const {
  char text[160];
  // Only the low 32 bits of the object's address are printed.
  snprintf(text, sizeof text, "<%s = %08" PRIX32 " | Name = %i | Dimensions = %ix%i | Coordinates = (%.2f, %.2f)>",
           "Texture2D", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)), static_cast<int>(m_name),
           static_cast<int>(m_pixelsWide), static_cast<int>(m_pixelsHigh), static_cast<double>(m_maxS),
           static_cast<double>(m_maxT));
  return text;
}

uint32_t Texture2D::powerOfTwoAtLeast(uint32_t value) {
  if (value <= 1) return value;
  // The next power above 2^31 would not fit in 32 bits; for 5 the loop goes 1, 2, 4, 8.
  if (value > (1u << 31)) return 0;
  uint32_t power = 1;
  while (power < value) power <<= 1;
  return power;
}

uint32_t Texture2D::largestTextureSide() {
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  // A query that fails or yields a non-positive value gives 0.
  return side > 0 ? static_cast<uint32_t>(side) : 0;
}
