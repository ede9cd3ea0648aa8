// The sound harnesses: one per decoder path of SGSound, which chooses its decoder by the file name's suffix.
#pragma once

#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "SGSound.h"

namespace zrfuzz {

inline void loadSound(const uint8_t* data, size_t size, const char* suffix) {
  static InputFile file(suffix);
  static const bool ready = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);  // no sound card is needed to decode
    dropLogLines();
    return true;
  }();
  (void)ready;
  SGSound sound;
  if (sound.loadFromFile(file.write(data, size).c_str()))
    require(sound.bufferCount() == 1 && sound.buffers() != nullptr, "a loaded sound has its buffer");
}

}  // namespace zrfuzz
