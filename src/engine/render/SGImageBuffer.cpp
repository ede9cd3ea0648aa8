#include "SGImageBuffer.h"

#include <cstdlib>
#include <vector>

#include "SGTextureUpload.h"

namespace {

// The 16-bit formats hold red in the low bits; GL's packed types want it in the high bits, so the words are
// rearranged for the upload. Format 2 has no alpha field and is uploaded opaque.
uint16_t toGL4444(uint16_t w) {
  uint16_t r = w & 0xF, g = (w >> 4) & 0xF, b = (w >> 8) & 0xF, a = (w >> 12) & 0xF;
  return static_cast<uint16_t>(r << 12 | g << 8 | b << 4 | a);
}

uint16_t toGL5551(uint16_t w) {
  uint16_t r = w & 0x1F, g = (w >> 5) & 0x1F, b = (w >> 10) & 0x1F;
  return static_cast<uint16_t>(r << 11 | g << 6 | b << 1 | 1);
}

std::vector<uint16_t> repack(const uint8_t* data, uint32_t size, uint16_t (*convert)(uint16_t)) {
  std::vector<uint16_t> words(size / 2);
  const auto* source = reinterpret_cast<const uint16_t*>(data);
  for (size_t i = 0; i < words.size(); ++i) words[i] = convert(source[i]);
  return words;
}

}  // namespace

uint32_t SGImageBuffer::bytesPerPixel(Format format) {
  switch (format) {
    case RGBA8888:
      return 4;
    case RGB555:
    case RGBA4444:
      return 2;
    case A8:
      return 1;
  }
  abort();
}

SGImageBuffer::SGImageBuffer(int32_t width, int32_t height, Format format)
    : SGImage(0, width, height, SGTextureRect{0.0f, 0.0f, 1.0f, 1.0f}, 0), format(format) {
  // Counted in 64 bits: a size that does not fit the 32-bit field is an allocation failure, never a short array.
  uint64_t bytes = static_cast<uint64_t>(width < 0 ? 0 : width) * static_cast<uint64_t>(height < 0 ? 0 : height) *
                   bytesPerPixel(format);
  if (bytes > UINT32_MAX) return;
  size = static_cast<uint32_t>(bytes);
  data = static_cast<uint8_t*>(malloc(size ? size : 1));
  if (!data) size = 0;
}

SGImageBuffer::~SGImageBuffer() { free(data); }

bool SGImageBuffer::resize(uint32_t bytes) {
  void* resized = realloc(data, bytes ? bytes : 1);
  if (!resized) return false;
  data = static_cast<uint8_t*>(resized);
  size = bytes;
  return true;
}

void SGImageBuffer::bake() {
  if (!data) return;  // pixels that were never allocated are never uploaded
  GLenum glFormat = GL_RGBA;
  GLenum type = GL_UNSIGNED_BYTE;
  std::vector<uint16_t> words;
  const void* pixels = data;
  switch (format) {
    case RGBA8888:
      if (size / 4 >= static_cast<uint64_t>(textureWidth) * static_cast<uint64_t>(textureHeight))
        clearMargins = SGClearMarginsOf(data, textureWidth, textureHeight);
      break;
    case A8:
      glFormat = GL_ALPHA;
      break;
    case RGBA4444:
      type = GL_UNSIGNED_SHORT_4_4_4_4;
      words = repack(data, size, toGL4444);
      pixels = words.data();
      break;
    case RGB555:
      type = GL_UNSIGNED_SHORT_5_5_5_1;
      words = repack(data, size, toGL5551);
      pixels = words.data();
      break;
    default:
      return;
  }
  texture = SGUploadTexture(glFormat, type, textureWidth, textureHeight, pixels);
}
