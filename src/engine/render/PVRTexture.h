// Textures of PVRTC-compressed files (the "PVR!" header, 2 or 4 bits a pixel, with their mipmap levels), uploaded
// with glCompressedTexImage2D. Only GLs with the IMG PVRTC formats take them; elsewhere the upload fails and the
// loaders return nothing. Releasing the object leaves its texture alive. Main thread only, GL context current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PVRTexture {
 public:
  static constexpr uint32_t kFormat4Bpp = 0x8C02;  // GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG
  static constexpr uint32_t kFormat2Bpp = 0x8C03;  // GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG

  // A texture of the whole file, or null when it cannot be read, is refused or cannot be uploaded.
  static std::unique_ptr<PVRTexture> pvrTextureWithContentsOfFile(const std::string& path);
  // The same for a "file:" URL; any other URL gives null.
  static std::unique_ptr<PVRTexture> pvrTextureWithContentsOfURL(const std::string& url);

  bool initWithContentsOfFile(const std::string& path);
  bool initWithContentsOfURL(const std::string& url);

  // Reads the header and cuts the data into levels, halving the size (down to 1) from one to the next. False,
  // keeping what was held before, when the bytes are shorter than the header, the tag is not "PVR!", the format
  // is neither 2- nor 4-bit PVRTC, the size is 0 or above the largest image, or the data is empty or does not
  // hold its levels whole.
  bool unpackPVRData(const uint8_t* bytes, size_t length);
  // Replaces any earlier texture by one holding every level (nearest filters, clamped) and drops the level data.
  // At the first level GL refuses it logs "Error uploading compressed texture level: %d. glError: 0x%04X", deletes
  // the new texture and returns false.
  bool createGLTexture();

  uint32_t name() const { return m_name; }
  uint32_t width() const { return m_width; }
  uint32_t height() const { return m_height; }
  uint32_t internalFormat() const { return m_internalFormat; }
  bool hasAlpha() const { return m_hasAlpha; }
  // The compressed levels waiting for createGLTexture, largest first.
  const std::vector<std::vector<uint8_t>>& imageData() const { return m_imageData; }

 private:
  std::vector<std::vector<uint8_t>> m_imageData;
  uint32_t m_name = 0;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint32_t m_internalFormat = kFormat4Bpp;
  bool m_hasAlpha = false;
};
