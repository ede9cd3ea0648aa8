// The engine's own image file: "zrimage" at offset 0, width and height (little-endian unsigned 32-bit) at 8 and
// 12, then one zlib stream that inflates to width × height premultiplied RGBA pixels, texture row 0 first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class SGImageBuffer;

constexpr size_t kSGImageContainerHeaderSize = 16;

// True when `bytes` hold a whole header (16 bytes) that starts with the magic; stores its width and height.
bool SGReadImageContainerHeader(const uint8_t* bytes, size_t length, uint32_t* width, uint32_t* height);

// True when the file is read as a container on import: longer than its header and starting with the magic.
bool SGIsImageContainer(const uint8_t* bytes, size_t length);

// Decodes a container into a premultiplied RGBA buffer; null (with a log line) when its header gives a size of 0
// or above the largest texture, when its pixels cannot be allocated, or when the stream does not inflate to
// exactly the header's size.
std::unique_ptr<SGImageBuffer> SGDecodeImageContainer(const uint8_t* bytes, size_t length, const char* path);
