// Linear-PCM CAF sounds (other CAF encodings go on to the audio converter).
#include <cstddef>
#include <cstdint>

#include "SoundFuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zrfuzz::loadSound(data, size, ".caf");
  return 0;
}
