#include "SGImageProcessor.h"

#include <FreeImage.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "SGImageContainer.h"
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

std::unique_ptr<SGImageBuffer> decodeWithFreeImage(const SGImageProcessor& settings, std::vector<uint8_t>& bytes,
                                                   uint32_t flags, const std::string& path) {
  if (bytes.size() > UINT32_MAX) return nullptr;
  Memory memory(FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size())));
  if (!memory) return nullptr;
  FREE_IMAGE_FORMAT type = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
  if (type == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(type)) return nullptr;
  Bitmap bitmap(FreeImage_LoadFromMemory(type, memory.get(), 0));
  if (!bitmap) return nullptr;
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

// FreeImage reading through an open FILE.
unsigned DLL_CALLCONV readFile(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return static_cast<unsigned>(fread(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned DLL_CALLCONV writeFile(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return static_cast<unsigned>(fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}
int DLL_CALLCONV seekFile(fi_handle handle, long offset, int origin) {
  return fseek(static_cast<FILE*>(handle), offset, origin);
}
long DLL_CALLCONV tellFile(fi_handle handle) { return ftell(static_cast<FILE*>(handle)); }

bool readHeaderWithFreeImage(FILE* file, int32_t* width, int32_t* height) {
  FreeImageIO io{readFile, writeFile, seekFile, tellFile};
  FREE_IMAGE_FORMAT type = FreeImage_GetFileTypeFromHandle(&io, file, 0);
  if (type == FIF_UNKNOWN || !FreeImage_FIFSupportsNoPixels(type)) return false;
  Bitmap bitmap(FreeImage_LoadFromHandle(type, &io, file, FIF_LOAD_NOPIXELS));
  if (!bitmap) return false;
  *width = static_cast<int32_t>(FreeImage_GetWidth(bitmap.get()));
  *height = static_cast<int32_t>(FreeImage_GetHeight(bitmap.get()));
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
  if (fseek(file.get(), 0, SEEK_SET) != 0) return false;
  return readHeaderWithFreeImage(file.get(), width, height);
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
