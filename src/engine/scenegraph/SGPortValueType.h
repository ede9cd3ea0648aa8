// The kinds of value a port holds; the scripts see the same numbers in `scenegraph`.
#pragma once

#include <cstdint>

enum class SGPortValueType : int32_t {
  NIL = 0,
  STRING = 1,
  NUMBER = 2,
  INTEGER = 3,
  BOOLEAN = 4,
  COLOR = 5,
  SOUND = 6,
  IMAGE = 7,
  ASSETNAME = 8,  // a string naming an asset of the asset manager
};
