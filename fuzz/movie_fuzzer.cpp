// Movies, decoded picture by picture by the intro-movie screen's FFmpeg decoder.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "SGImageHeaders.h"
#include "ZRMovieDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrfuzz::InputFile file(".m4v");
  auto decoder = ZRMovieDecoder::open(file.write(data, size), nullptr);
  if (!decoder) return 0;
  double lastTime = 0.0;
  // A damaged file may decode to many small pictures; a few dozen cover every path.
  for (int pictures = 0; pictures < 64 && decoder->next(); ++pictures) {
    zrfuzz::require(SGImageSizeAllowed(decoder->width(), decoder->height()), "a picture has an allowed size");
    zrfuzz::require(decoder->time() >= lastTime, "pictures come in time order");
    zrfuzz::require(decoder->duration() > 0.0, "a picture is shown for some time");
    // Every pixel of the picture is there to be read; the last is as opaque as all.
    uint32_t last;
    memcpy(&last, decoder->pixels() + (static_cast<size_t>(decoder->width()) * decoder->height() - 1) * 4, 4);
    zrfuzz::require(last >> 24 == 0xff, "pictures are opaque");
    lastTime = decoder->time();
  }
  return 0;
}
