#include "SGImageContainer.h"

#include <zlib.h>

#include <climits>
#include <cstring>

#include "SGImageBuffer.h"
#include "SGImageBytes.h"
#include "SGImageHeaders.h"
#include "ZRLog.h"

namespace {

constexpr char kMagic[] = "zrimage";
constexpr size_t kMagicLength = 7;
// Deflate stores at most 258 bytes in two bits: no stream inflates to more than 1032 times its length.
constexpr uint64_t kDeflateLargestRatio = 1032;

// Inflates the stream into `out`; true only when it ends exactly where `out` is full.
bool inflateExactly(const uint8_t* in, size_t inLength, uint8_t* out, uint32_t outLength) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_out = out;
  stream.avail_out = outLength;
  int result = Z_OK;
  while (result == Z_OK) {
    if (stream.avail_in == 0) {
      if (inLength == 0) break;  // the stream stops short
      // zlib counts in 32-bit units; a longer file is fed in pieces.
      uInt piece = inLength > UINT_MAX ? UINT_MAX : static_cast<uInt>(inLength);
      stream.next_in = const_cast<Bytef*>(in);
      stream.avail_in = piece;
      in += piece;
      inLength -= piece;
    }
    // Z_BUF_ERROR once the pixels are full but the stream goes on: it holds more than its header says.
    result = inflate(&stream, Z_NO_FLUSH);
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END && stream.avail_out == 0;
}

}  // namespace

bool SGReadImageContainerHeader(const uint8_t* bytes, size_t length, uint32_t* width, uint32_t* height) {
  if (length < kSGImageContainerHeaderSize || memcmp(bytes, kMagic, kMagicLength) != 0) return false;
  *width = SGReadLittleEndian32(bytes + 8);
  *height = SGReadLittleEndian32(bytes + 12);
  return true;
}

bool SGIsImageContainer(const uint8_t* bytes, size_t length) {
  return length > kSGImageContainerHeaderSize && memcmp(bytes, kMagic, kMagicLength) == 0;
}

std::unique_ptr<SGImageBuffer> SGDecodeImageContainer(const uint8_t* bytes, size_t length, const char* path) {
  uint32_t width = 0, height = 0;
  if (!SGReadImageContainerHeader(bytes, length, &width, &height)) return nullptr;
  if (!SGImageSizeAllowed(width, height)) {
    LOGE("SGImageProcessor", "%s: image container claims %u x %u pixels; refused", path, width, height);
    return nullptr;
  }
  const uint64_t streamBytes = length - kSGImageContainerHeaderSize;
  if (uint64_t(width) * height * 4 > kDeflateLargestRatio * streamBytes) {
    LOGE("SGImageProcessor",
         "%s: image container claims %u x %u pixels, more than its %llu bytes of stream hold; refused", path, width,
         height, static_cast<unsigned long long>(streamBytes));
    return nullptr;
  }
  auto buffer = std::make_unique<SGImageBuffer>(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                SGImageBuffer::RGBA8888);
  if (!buffer->data) {
    LOGE("SGImageProcessor", "%s: no memory for %u x %u pixels", path, width, height);
    return nullptr;
  }
  buffer->premultiplied = 1;
  if (!inflateExactly(bytes + kSGImageContainerHeaderSize, length - kSGImageContainerHeaderSize, buffer->data,
                      buffer->size)) {
    LOGE("SGImageProcessor", "%s: image container stream does not hold %u x %u pixels", path, width, height);
    return nullptr;
  }
  return buffer;
}
