// The sound harnesses: one per decoder path of SGSound, which chooses its decoder by the file name's suffix.
#pragma once

#include <string>

#include "FuzzSupport.h"
#include "SGSound.h"

namespace zrfuzz {

inline void loadSound(const uint8_t* data, size_t size, const char* suffix) {
  static InputFile file(suffix);
  SGSound sound;
  if (sound.loadFromFile(file.write(data, size).c_str()))
    require(sound.bufferCount() == 1 && sound.buffers() != nullptr, "a loaded sound has its buffer");
}

}  // namespace zrfuzz
