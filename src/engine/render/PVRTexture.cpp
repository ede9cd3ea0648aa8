/*
 * Loads a PVRTC texture file into a GL texture in two stages. The initialisers read the whole file
 * with GLib, and unpackPVRData checks the 52-byte header and copies each mipmap level into
 * m_imageData. createGLTexture then uploads those levels and drops them. The URL route only turns
 * a file URL into a path and reuses the file route, and the static creators hand back the object
 * only when both stages succeeded.
 */
#include "PVRTexture.h"

#include <GLES2/gl2.h>
#include <glib.h>

#include <algorithm>
#include <cstring>

#include "SGImageBytes.h"
#include "SGImageHeaders.h"
#include "SGRendererSwitch.h"
#include "ZRLog.h"

namespace {

constexpr size_t kHeaderSize = 52;
constexpr uint32_t kFlagsPVRTC2 = 24;
constexpr uint32_t kFlagsPVRTC4 = 25;
constexpr GLenum kMaxAnisotropy = 0x84FE;  // GL_TEXTURE_MAX_ANISOTROPY_EXT

// Bytes of one level: blocks of 8 bytes covering 4 × 4 pixels (4-bit) or 8 × 4 pixels (2-bit), at least 2 × 2.
uint64_t levelBytes(uint32_t width, uint32_t height, bool twoBit) {
  // Example for 64 × 64 at 4 bits: 16 × 16 blocks of 8 bytes give 2048 bytes. From 4 × 4 down,
  // each side is held at 2 blocks, so each of those levels takes 32 bytes.
  uint64_t blocksWide = std::max<uint32_t>(twoBit ? width / 8 : width / 4, 2);
  uint64_t blocksHigh = std::max<uint32_t>(height / 4, 2);
  return blocksWide * blocksHigh * 8;
}

bool hasExtension(const char* name) {
  // glGetString gives null when no context is current, and the extension then counts as absent.
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions && strstr(extensions, name);
}

}  // namespace

std::unique_ptr<PVRTexture> PVRTexture::pvrTextureWithContentsOfFile(const std::string& path) {
  auto texture = std::make_unique<PVRTexture>();
  return texture->initWithContentsOfFile(path) ? std::move(texture) : nullptr;
}

std::unique_ptr<PVRTexture> PVRTexture::pvrTextureWithContentsOfURL(const std::string& url) {
  auto texture = std::make_unique<PVRTexture>();
  return texture->initWithContentsOfURL(url) ? std::move(texture) : nullptr;
}

bool PVRTexture::initWithContentsOfFile(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return false;
  // The file buffer can be freed at once, because unpackPVRData copies each level into its own
  // vector.
  bool unpacked = unpackPVRData(reinterpret_cast<const uint8_t*>(contents), length);
  g_free(contents);
  return unpacked && createGLTexture();
}

bool PVRTexture::initWithContentsOfURL(const std::string& url) {
  gchar* path = g_filename_from_uri(url.c_str(), nullptr, nullptr);  // null for anything but a file URL
  if (!path) return false;
  std::string local = path;
  g_free(path);
  return initWithContentsOfFile(local);
}

bool PVRTexture::unpackPVRData(const uint8_t* bytes, size_t length) {
  // The tag lies at offset 44 inside the header, so the length check has to come first or memcmp
  // would read past a short buffer.
  if (length < kHeaderSize || memcmp(bytes + 44, "PVR!", 4) != 0) return false;
  // Only the low byte of this word selects the format; its upper bits are ignored.
  uint32_t formatFlags = SGReadLittleEndian32(bytes + 16) & 0xFF;
  if (formatFlags != kFlagsPVRTC2 && formatFlags != kFlagsPVRTC4) return false;
  bool twoBit = formatFlags == kFlagsPVRTC2;
  uint32_t height = SGReadLittleEndian32(bytes + 4);
  uint32_t width = SGReadLittleEndian32(bytes + 8);
  if (!SGImageSizeAllowed(width, height)) return false;
  uint64_t dataLength = SGReadLittleEndian32(bytes + 20);
  // The data must lie within the file, and its last level must end within the data.
  if (dataLength == 0 || dataLength > length - kHeaderSize) return false;
  std::vector<std::vector<uint8_t>> levels;
  const uint8_t* data = bytes + kHeaderSize;
  uint32_t levelWidth = width, levelHeight = height;
  // The number of levels comes from the data length, not from a header field: levels are cut until
  // the data is used up, and leftover bytes too few for the next level refuse the whole file.
  for (uint64_t offset = 0; offset < dataLength;) {
    uint64_t size = levelBytes(levelWidth, levelHeight, twoBit);
    if (size > dataLength - offset) return false;
    levels.emplace_back(data + offset, data + offset + size);
    offset += size;
    // Halving stops at 1, for example 5 → 2 → 1 → 1.
    levelWidth = std::max(levelWidth >> 1, 1u);
    levelHeight = std::max(levelHeight >> 1, 1u);
  }
  m_imageData = std::move(levels);
  m_width = width;
  m_height = height;
  m_internalFormat = twoBit ? kFormat2Bpp : kFormat4Bpp;
  m_hasAlpha = SGReadLittleEndian32(bytes + 40) != 0;
  return true;
}

bool PVRTexture::createGLTexture() {
  if (m_imageData.empty()) return false;
  while (glGetError() != GL_NO_ERROR) {
  }  // earlier errors are not this upload's
  if (m_name != 0) glDeleteTextures(1, &m_name);
  glGenTextures(1, &m_name);
  glBindTexture(GL_TEXTURE_2D, m_name);
  SGNotifyTextureBindingChanged();
  uint32_t width = m_width, height = m_height;
  for (size_t level = 0; level < m_imageData.size(); ++level) {
    const std::vector<uint8_t>& bytes = m_imageData[level];
    // Each level gets its own width and height, halved the same way as in unpackPVRData, so GL can
    // check the byte count against them.
    glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), m_internalFormat, static_cast<GLsizei>(width),
                           static_cast<GLsizei>(height), 0, static_cast<GLsizei>(bytes.size()), bytes.data());
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
      LOGE("PVRTexture", "Error uploading compressed texture level: %d. glError: 0x%04X", static_cast<int>(level),
           error);
      // The initialisers give up on failure, and a texture nobody holds would never be deleted.
      glDeleteTextures(1, &m_name);
      m_name = 0;
      return false;
    }
    width = std::max(width >> 1, 1u);
    height = std::max(height >> 1, 1u);
  }
  // GL_NEAREST minification samples only level 0, so the uploaded smaller levels go unused by
  // these filters.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // With the extension present, its maximum is set to 1, which switches anisotropy off for this
  // texture.
  if (hasExtension("GL_EXT_texture_filter_anisotropic")) glTexParameterf(GL_TEXTURE_2D, kMaxAnisotropy, 1.0f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The CPU copy is released only after a full upload; a failed upload returns earlier and keeps
  // it, so createGLTexture can be called again.
  m_imageData.clear();
  return true;
}
