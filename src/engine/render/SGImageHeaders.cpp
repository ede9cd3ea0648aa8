#include "SGImageHeaders.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "SGImageBytes.h"

namespace {

struct Size {
  uint64_t width = 0;
  uint64_t height = 0;
};

// The larger of two sizes on each side: formats whose reader may make either picture are checked for both.
Size largest(Size a, Size b) { return {std::max(a.width, b.width), std::max(a.height, b.height)}; }

bool holds(size_t length, size_t at, size_t count) { return at <= length && count <= length - at; }

// GIF: the logical screen, and the first image's own size (what the first page is decoded at).
bool gifSize(const uint8_t* bytes, size_t length, Size* size) {
  if (!holds(length, 0, 13)) return false;
  Size screen{SGReadLittleEndian16(bytes + 6), SGReadLittleEndian16(bytes + 8)};
  size_t at = 13;
  if (bytes[10] & 0x80) at += 3u << ((bytes[10] & 7) + 1);  // the global colour table
  while (holds(length, at, 1)) {
    uint8_t block = bytes[at++];
    if (block == 0x2C) {  // image descriptor: left, top, width, height
      if (!holds(length, at, 8)) return false;
      *size = largest(screen, {SGReadLittleEndian16(bytes + at + 4), SGReadLittleEndian16(bytes + at + 6)});
      return true;
    }
    if (block != 0x21 || !holds(length, at, 1)) return false;
    ++at;  // the extension's label, then its sub-blocks up to an empty one
    while (holds(length, at, 1) && bytes[at] != 0) at += 1 + bytes[at];
    ++at;
  }
  return false;
}

// DDS: the surface description after the magic.
bool ddsSize(const uint8_t* bytes, size_t length, Size* size) {
  if (!holds(length, 0, 20)) return false;
  *size = {SGReadLittleEndian32(bytes + 16), SGReadLittleEndian32(bytes + 12)};
  return true;
}

// SGI: x and y sizes after the magic, storage, bytes per channel and dimension. FreeImage's reader reads a row
// for each row and channel of a verbatim file, or the two row tables of an RLE file, whether the file holds them
// or not (a 559-byte file claiming 10794 rows of 10794 channels keeps it busy for minutes), so a file too short for
// them gives no size. Fewer than three dimensions mean one channel, fewer than two one row.
bool sgiSize(const uint8_t* bytes, size_t length, Size* size) {
  if (!holds(length, 0, 12)) return false;
  const uint64_t dimension = SGReadBigEndian16(bytes + 4);
  const uint64_t width = SGReadBigEndian16(bytes + 6);
  const uint64_t rows = dimension < 2 ? 1 : SGReadBigEndian16(bytes + 8);
  const uint64_t channels = dimension < 3 ? 1 : SGReadBigEndian16(bytes + 10);
  const bool rle = bytes[2] == 1;
  const uint64_t bytesPerSample = bytes[3];
  if (512 + (rle ? 2 * 4 * rows * channels : width * rows * channels * bytesPerSample) > length) return false;
  *size = {width, SGReadBigEndian16(bytes + 8)};
  return true;
}

// IFF (ILBM, PBM): the bitmap header chunk among the form's chunks. FreeImage's reader walks the chunks up to the
// body and never returns when one of them runs past the form or the file, so such a file gives no size.
bool iffSize(const uint8_t* bytes, size_t length, Size* size) {
  if (!holds(length, 0, 12)) return false;
  const uint64_t formEnd = 8 + uint64_t(SGReadBigEndian32(bytes + 4));
  if (formEnd > length) return false;
  bool hasHeader = false;
  for (size_t at = 12; at + 8 <= formEnd;) {
    if (memcmp(bytes + at, "BODY", 4) == 0) return hasHeader;
    const uint64_t chunk = SGReadBigEndian32(bytes + at + 4);
    const uint64_t next = at + 8 + chunk + (chunk & 1);
    if (next > formEnd) return false;
    if (memcmp(bytes + at, "BMHD", 4) == 0 && chunk >= 4) {
      *size = {SGReadBigEndian16(bytes + at + 8), SGReadBigEndian16(bytes + at + 10)};
      hasHeader = true;
    }
    at = size_t(next);
  }
  return false;
}

// MNG: the frame size, and the size of the first PNG or JNG picture inside, which is what is decoded.
bool mngSize(const uint8_t* bytes, size_t length, Size* size) {
  Size found;
  for (size_t at = 8; holds(length, at, 8);) {
    uint32_t chunk = SGReadBigEndian32(bytes + at);
    const uint8_t* type = bytes + at + 4;
    bool header = memcmp(type, "MHDR", 4) == 0 || memcmp(type, "IHDR", 4) == 0 || memcmp(type, "JHDR", 4) == 0;
    if (header) {
      if (!holds(length, at + 8, 8)) return false;
      found = largest(found, {SGReadBigEndian32(bytes + at + 8), SGReadBigEndian32(bytes + at + 12)});
      if (memcmp(type, "MHDR", 4) != 0) {
        *size = found;
        return true;
      }
    }
    at += 12 + uint64_t(chunk);  // length, type, data, CRC
  }
  return false;
}

// JPEG 2000 code stream: the image area of the size marker that follows the start of the code stream.
bool j2kSize(const uint8_t* bytes, size_t length, Size* size) {
  if (!holds(length, 0, 24) || SGReadBigEndian16(bytes) != 0xFF4F || SGReadBigEndian16(bytes + 2) != 0xFF51)
    return false;
  uint32_t right = SGReadBigEndian32(bytes + 8), bottom = SGReadBigEndian32(bytes + 12);
  uint32_t left = SGReadBigEndian32(bytes + 16), top = SGReadBigEndian32(bytes + 20);
  if (right <= left || bottom <= top) return false;
  *size = {right - left, bottom - top};
  return true;
}

// JP2: the image header box and the code stream box, both of which say the size.
bool jp2Size(const uint8_t* bytes, size_t length, Size* size) {
  Size header;
  bool hasHeader = false;
  for (size_t at = 0; holds(length, at, 8);) {
    uint64_t box = SGReadBigEndian32(bytes + at);
    const uint8_t* type = bytes + at + 4;
    size_t content = at + 8;
    if (box == 1) {  // a 64-bit length follows
      if (!holds(length, at, 16)) return false;
      box = uint64_t(SGReadBigEndian32(bytes + at + 8)) << 32 | SGReadBigEndian32(bytes + at + 12);
      content = at + 16;
    } else if (box == 0) {  // to the end of the file
      box = length - at;
    }
    if (box < content - at || !holds(length, at, box)) return false;
    if (memcmp(type, "jp2h", 4) == 0) {
      content += 8;  // into the super box: the image header box comes first
      if (!holds(length, content, 8) || memcmp(bytes + content - 4, "ihdr", 4) != 0) return false;
      header = {SGReadBigEndian32(bytes + content + 4), SGReadBigEndian32(bytes + content)};
      hasHeader = true;
    } else if (memcmp(type, "jp2c", 4) == 0) {
      Size stream;
      if (!hasHeader || !j2kSize(bytes + content, length - content, &stream)) return false;
      *size = largest(header, stream);
      return true;
    }
    at += box;
  }
  return false;
}

// PICT: the picture frame after the 512-byte header and the picture's own size.
bool pictSize(const uint8_t* bytes, size_t length, Size* size) {
  if (!holds(length, 512, 10)) return false;
  auto coordinate = [&](size_t at) { return int32_t(int16_t(SGReadBigEndian16(bytes + at))); };
  int32_t top = coordinate(514), left = coordinate(516), bottom = coordinate(518), right = coordinate(520);
  if (right <= left || bottom <= top) return false;
  *size = {uint64_t(right - left), uint64_t(bottom - top)};
  return true;
}

struct BitmapUnloader {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};

bool headerOnlySize(FREE_IMAGE_FORMAT type, FIMEMORY* memory, Size* size) {
  std::unique_ptr<FIBITMAP, BitmapUnloader> header(FreeImage_LoadFromMemory(type, memory, FIF_LOAD_NOPIXELS));
  FreeImage_SeekMemory(memory, 0, SEEK_SET);
  if (!header) return false;
  *size = {FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get())};
  return true;
}

}  // namespace

bool SGImageFormatReadable(FREE_IMAGE_FORMAT type) { return type != FIF_XBM && type != FIF_EXR; }

bool SGImageHeaderSize(FREE_IMAGE_FORMAT type, FIMEMORY* memory, const uint8_t* bytes, size_t length,
                       uint64_t* width, uint64_t* height) {
  Size size;
  bool known = false;
  switch (type) {
    case FIF_GIF: known = gifSize(bytes, length, &size); break;
    case FIF_DDS: known = ddsSize(bytes, length, &size); break;
    case FIF_SGI: known = sgiSize(bytes, length, &size); break;
    case FIF_IFF: known = iffSize(bytes, length, &size); break;
    case FIF_MNG: known = mngSize(bytes, length, &size); break;
    case FIF_J2K: known = j2kSize(bytes, length, &size); break;
    case FIF_JP2: known = jp2Size(bytes, length, &size); break;
    case FIF_PICT: known = pictSize(bytes, length, &size); break;
    case FIF_KOALA: size = {320, 200}, known = true; break;  // the format's one size
    default: known = FreeImage_FIFSupportsNoPixels(type) && headerOnlySize(type, memory, &size); break;
  }
  if (!known) return false;
  *width = size.width;
  *height = size.height;
  return true;
}
