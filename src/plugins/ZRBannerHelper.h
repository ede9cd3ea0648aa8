// The banner format code a game passes: a size index and a position packed in one integer. The code is cut to
// its low 32 bits once, and every conversion reads that value, so a code above 2^32 decodes as its low bits do.
#pragma once

#include <cstdint>

namespace zrplugins {

struct ZRBannerSize {
  int width;
  int height;
  friend bool operator==(const ZRBannerSize&, const ZRBannerSize&) = default;
};

class ZRBannerHelper {
 public:
  // 0-1 → 0, 2-3 → 2, 4-7 → 4, 8-11 → 8, anything else (negative codes too) → 12, comparing unsigned.
  static int32_t sizeIndex(int64_t format);
  // 320 × 50, 300 × 250, 120 × 600, 468 × 60 or 728 × 90 points, by size index.
  static ZRBannerSize size(int64_t format);
  // The code minus its size index: 1 places the banner at the bottom, anything else at the top.
  static int32_t positionIndex(int64_t format);
  // 4 to 7, comparing signed.
  static bool isVertical(int64_t format);
};

}  // namespace zrplugins
