#include "SGImageProcessor.h"

#include <FreeImage.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "SGImageContainer.h"
#include "SGImageHeaders.h"
#include "SGImagePixels.h"
#include "SGImageVariants.h"
#include "ZRLog.h"
#include "ZRScreenInfo.h"

namespace {

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

struct BitmapUnloader {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnloader>;

struct MemoryCloser {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
using Memory = std::unique_ptr<FIMEMORY, MemoryCloser>;

// The whole file, or nothing when it is empty, cannot be read or is no regular file (a folder opens, and its
// size reads as anything up to the largest offset).
bool readWholeFile(FILE* file, std::vector<uint8_t>* bytes) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (fseek(file, 0, SEEK_END) != 0) return false;
  long length = ftell(file);
  if (length <= 0 || fseek(file, 0, SEEK_SET) != 0) return false;
  bytes->resize(static_cast<size_t>(length));
  return fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
}

// Replaces *bitmap by `result` when the operation made a new bitmap.
void replace(Bitmap* bitmap, FIBITMAP* result) {
  if (result) bitmap->reset(result);
}

void applyAdjustments(const SGImageProcessor& settings, uint32_t flags, Bitmap* bitmap) {
  if (flags & SGImageProcessor::Rotate) replace(bitmap, FreeImage_Rotate(bitmap->get(), settings.rotation, nullptr));
  if (flags & SGImageProcessor::FlipHorizontally) FreeImage_FlipHorizontal(bitmap->get());
  if (flags & SGImageProcessor::FlipVertically) FreeImage_FlipVertical(bitmap->get());
  if (flags & SGImageProcessor::AdjustGamma) FreeImage_AdjustGamma(bitmap->get(), settings.gamma);
  if (flags & SGImageProcessor::AdjustBrightness) FreeImage_AdjustBrightness(bitmap->get(), settings.brightness);
  if (flags & SGImageProcessor::AdjustContrast) FreeImage_AdjustContrast(bitmap->get(), settings.contrast);
  if (flags & SGImageProcessor::Invert) FreeImage_Invert(bitmap->get());
}

// Brings a loaded bitmap to 32 bits a pixel. Pixel types FreeImage cannot convert (16-bit grey, floating point)
// give nothing, rather than a bitmap whose pixels would never be filled in.
Bitmap to32Bits(Bitmap bitmap) {
  if (FreeImage_GetImageType(bitmap.get()) == FIT_BITMAP && FreeImage_GetBPP(bitmap.get()) == 32) return bitmap;
  Bitmap converted(FreeImage_ConvertTo32Bits(bitmap.get()));
  if (!converted || FreeImage_GetImageType(converted.get()) != FIT_BITMAP || FreeImage_GetBPP(converted.get()) != 32)
    return nullptr;
  return converted;
}

// Copies the 32-bit bitmap into the buffer as R, G, B, A and sets premultiplied. Pixels of 32-bit files are always
// premultiplied here unless the caller vouched for them; pixels of other depths only when some are translucent,
// since blending them as premultiplied would otherwise add their colour where they are transparent.
void copyPixels(FIBITMAP* bitmap, uint32_t flags, unsigned loadedBpp, SGImageBuffer* buffer) {
  SGPixelRows rows{FreeImage_GetBits(bitmap), FreeImage_GetPitch(bitmap), FreeImage_GetWidth(bitmap),
                   FreeImage_GetHeight(bitmap)};
  bool premultiplied = (flags & SGImageProcessor::Premultiplied) && SGRowsLookPremultiplied(rows);
  bool premultiply = !premultiplied && (loadedBpp == 32 || SGRowsHaveTranslucency(rows));
  if (premultiply)
    SGCopyRowsPremultiplied(rows, buffer->data);
  else
    SGCopyRowsSwapped(rows, buffer->data);
  buffer->premultiplied = premultiplied || premultiply;
}

// 16-bit files become 16-bit buffers: 4-4-4-4 when any alpha is above 1, else 5-5-5.
void packTo16Bits(SGImageBuffer* buffer) {
  size_t count = buffer->size / 4;
  bool withAlpha = SGLargestAlpha(buffer->data, count) > 1;
  SGPackPixelsTo16Bits(buffer->data, count, withAlpha);
  buffer->format = withAlpha ? SGImageBuffer::RGBA4444 : SGImageBuffer::RGB555;
  buffer->resize(buffer->size / 2);
}

// Opens the bytes as a FreeImage memory stream and tells their type (FIF_UNKNOWN when they cannot be read).
FREE_IMAGE_FORMAT openInMemory(std::vector<uint8_t>& bytes, Memory* memory) {
  if (bytes.size() > UINT32_MAX) return FIF_UNKNOWN;
  memory->reset(FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size())));
  return *memory ? FreeImage_GetFileTypeFromMemory(memory->get(), 0) : FIF_UNKNOWN;
}

std::unique_ptr<SGImageBuffer> decodeWithFreeImage(const SGImageProcessor& settings, std::vector<uint8_t>& bytes,
                                                   uint32_t flags, const std::string& path) {
  Memory memory;
  FREE_IMAGE_FORMAT type = openInMemory(bytes, &memory);
  if (type == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(type)) return nullptr;
  if (!SGImageFormatReadable(type)) {
    LOGE("SGImageProcessor", "%s: %s images are not read", path.c_str(), FreeImage_GetFormatFromFIF(type));
    return nullptr;
  }
  // A header that cannot be read fails as the file's decoding would; a size beyond the largest is refused.
  uint64_t width = 0, height = 0;
  if (!SGImageHeaderSize(type, memory.get(), bytes.data(), bytes.size(), &width, &height)) return nullptr;
  if (!SGImageSizeAllowed(width, height)) {
    LOGE("SGImageProcessor", "%s: %s image of %llu x %llu pixels refused", path.c_str(),
         FreeImage_GetFormatFromFIF(type), static_cast<unsigned long long>(width),
         static_cast<unsigned long long>(height));
    return nullptr;
  }
  Bitmap bitmap(FreeImage_LoadFromMemory(type, memory.get(), 0));
  if (!bitmap || !SGImageSizeAllowed(FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get())))
    return nullptr;
  unsigned loadedBpp = FreeImage_GetBPP(bitmap.get());
  bitmap = to32Bits(std::move(bitmap));
  if (!bitmap) {
    LOGE("SGImageProcessor", "%s: pixels of %u bits in this layout cannot be converted to 32 bits", path.c_str(),
         loadedBpp);
    return nullptr;
  }
  applyAdjustments(settings, flags, &bitmap);
  auto buffer = std::make_unique<SGImageBuffer>(static_cast<int32_t>(FreeImage_GetWidth(bitmap.get())),
                                                static_cast<int32_t>(FreeImage_GetHeight(bitmap.get())),
                                                SGImageBuffer::RGBA8888);
  if (!buffer->data) return nullptr;
  copyPixels(bitmap.get(), flags, loadedBpp, buffer.get());
  if (loadedBpp == 16) packTo16Bits(buffer.get());
  return buffer;
}

// The header size of a file FreeImage reads without its pixels.
bool readHeaderWithFreeImage(std::vector<uint8_t>& bytes, int32_t* width, int32_t* height) {
  Memory memory;
  FREE_IMAGE_FORMAT type = openInMemory(bytes, &memory);
  uint64_t headerWidth = 0, headerHeight = 0;
  if (type == FIF_UNKNOWN || !SGImageFormatReadable(type) || !FreeImage_FIFSupportsNoPixels(type) ||
      !SGImageHeaderSize(type, memory.get(), bytes.data(), bytes.size(), &headerWidth, &headerHeight) ||
      headerWidth > INT32_MAX || headerHeight > INT32_MAX)
    return false;
  *width = static_cast<int32_t>(headerWidth);
  *height = static_cast<int32_t>(headerHeight);
  return true;
}

}  // namespace

std::unique_ptr<SGImageBuffer> SGImageProcessor::import(const std::string& path, uint32_t flags,
                                                        bool useVariants) const {
  // Callers reach here from script calls, which no C++ exception may cross: a file too large for memory fails.
  try {
    std::vector<uint8_t> bytes;
    {
      File file(SGOpenImageVariant(path, useVariants));
      if (!file || !readWholeFile(file.get(), &bytes)) return nullptr;
    }
    if (SGIsImageContainer(bytes.data(), bytes.size()))
      return SGDecodeImageContainer(bytes.data(), bytes.size(), path.c_str());
    return decodeWithFreeImage(*this, bytes, flags, path);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool SGImageProcessor::readDimensions(const std::string& path, bool useVariants, int32_t* width,
                                      int32_t* height) const {
  File file(SGOpenImageVariant(path, useVariants));
  if (!file) return false;
  uint8_t header[kSGImageContainerHeaderSize];
  size_t got = fread(header, 1, sizeof header, file.get());
  uint32_t containerWidth = 0, containerHeight = 0;
  if (SGReadImageContainerHeader(header, got, &containerWidth, &containerHeight)) {
    *width = static_cast<int32_t>(containerWidth);
    *height = static_cast<int32_t>(containerHeight);
    return true;
  }
  // The bytes in memory let a header be checked against the file's length before the format's reader sees it.
  try {
    std::vector<uint8_t> bytes;
    return readWholeFile(file.get(), &bytes) && readHeaderWithFreeImage(bytes, width, height);
  } catch (const std::exception&) {
    return false;
  }
}

bool SGImageProcessor::isRetinaDisplay() {
  const auto& screen = zrplatform::mainScreen();
  if (screen.scale == 2.0) return true;
  return std::min(screen.width, screen.height) >= 640.0;
}

bool SGImageProcessor::isRetinaDisplay3X() {
  const auto& screen = zrplatform::mainScreen();
  if (screen.scale == 3.0) return true;
  return screen.scale == 2.0 && 2.0 * std::min(screen.width, screen.height) > 768.0;
}
