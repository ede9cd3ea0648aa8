// Every other sound file, decoded by the audio converter (libsndfile for linear PCM, FFmpeg for the rest) into
// 16-bit mono.
#include <cstddef>
#include <cstdint>

#include "SoundFuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zrfuzz::loadSound(data, size, ".wav");
  return 0;
}
