/*
 * Decodes banner format codes with thresholds on the code's low 32 bits; size and positionIndex
 * both go through sizeIndex.
 */
#include "ZRBannerHelper.h"

namespace zrplugins {

namespace {

int32_t low32(int64_t format) { return static_cast<int32_t>(static_cast<uint32_t>(format)); }

}  // namespace

int32_t ZRBannerHelper::sizeIndex(int64_t format) {
  const uint32_t code = static_cast<uint32_t>(format);
  if (code <= 1) return 0;
  if (code <= 3) return 2;
  if (code <= 7) return 4;
  if (code <= 11) return 8;
  return 12;
}

ZRBannerSize ZRBannerHelper::size(int64_t format) {
  switch (sizeIndex(format)) {
    case 0: return {320, 50};
    case 2: return {300, 250};
    case 4: return {120, 600};
    case 8: return {468, 60};
    default: return {728, 90};
  }
}

// Code 3 has size index 2, so its position is 1 (bottom); code 9 also gives 1, and code 8 gives 0
// (top).
int32_t ZRBannerHelper::positionIndex(int64_t format) {
  // Unsigned arithmetic: -1 - 12 wraps nowhere it should not, and the result reads back as -13.
  return static_cast<int32_t>(static_cast<uint32_t>(low32(format)) - static_cast<uint32_t>(sizeIndex(format)));
}

// A code of 2^32 + 5 reads as 5 and is vertical; -1 is not vertical.
bool ZRBannerHelper::isVertical(int64_t format) {
  const int32_t code = low32(format);
  return code >= 4 && code <= 7;
}

}  // namespace zrplugins
