// The sound harnesses: one per decoder path of SGSound, which chooses its decoder by the file name's suffix.
#pragma once

#include <string>

#include "FuzzSupport.h"
#include "SGSound.h"
#include "ZROpenAL.h"

namespace zrfuzz {

inline void loadSound(const uint8_t* data, size_t size, const char* suffix) {
  static InputFile file(suffix);
  // Buffers are made in the process's context: without it every upload fails and no load is ever checked.
  static const bool hasContext = zrplatform::openALContext() != nullptr;
  require(hasContext, "OpenAL opens its null device");
  SGSound sound;
  if (sound.loadFromFile(file.write(data, size).c_str()))
    require(sound.bufferCount() == 1 && sound.buffers() != nullptr, "a loaded sound has its buffer");
}

}  // namespace zrfuzz
