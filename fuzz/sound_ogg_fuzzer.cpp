// Ogg Vorbis sounds, decoded with vorbisfile.
#include <cstddef>
#include <cstdint>

#include "SoundFuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zrfuzz::loadSound(data, size, ".ogg");
  return 0;
}
