// The size an image file claims, read from its header before any pixel is decoded, and the largest size the
// engine takes: a header is outside input, and a small file can claim a picture that takes gigabytes to decode.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>

// No OpenGL ES implementation takes textures wider or taller than this.
constexpr uint32_t kSGLargestImageSide = 16384;

inline bool SGImageSizeAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kSGLargestImageSide && height <= kSGLargestImageSide;
}

// False for the formats whose FreeImage readers do not survive damaged files, which are not read at all: XBM (the
// reader never returns from a file whose data stops short) and OpenEXR (the reader allocates header values at the
// sizes the file claims, and spins on some damaged headers).
bool SGImageFormatReadable(FREE_IMAGE_FORMAT type);

// The width and height of the picture FreeImage would decode from `bytes` (a file of type `type`, also open as
// `memory`, which is left at its start): through FreeImage itself for the formats it loads without pixels, from
// the header for the others. False when the header does not give them.
bool SGImageHeaderSize(FREE_IMAGE_FORMAT type, FIMEMORY* memory, const uint8_t* bytes, size_t length,
                       uint64_t* width, uint64_t* height);
