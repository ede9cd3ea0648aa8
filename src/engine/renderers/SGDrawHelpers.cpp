/*
 * Computes rotated rectangle corners for vertex arrays. rotate4 and rotate6 list each corner's
 * offset from the centre, and writeCorners rotates those offsets and writes them at the given
 * stride, taking sine and cosine from sincos_d.
 */
#include "SGDrawHelpers.h"

#include <cmath>

void sincos_d(float degrees, float* sine, float* cosine) {
  // The angle is reduced before conversion so large angles keep their precision: 370 becomes 10,
  // and -30 stays -30.
  const double radians = std::fmod(static_cast<double>(degrees), 360.0) * (M_PI / 180.0);
  *sine = static_cast<float>(std::sin(radians));
  *cosine = static_cast<float>(std::cos(radians));
}

namespace {

struct Corner {
  float dx;
  float dy;
};

// Writes centre + the rotated offset of each corner, `stride` floats apart.
void writeCorners(float x, float y, float angle, const Corner* corners, int count, float* out, int stride) {
  // A stride of 0 means packed (x, y) pairs, two floats apart.
  const int step = stride == 0 ? 2 : stride;
  float sine = 0.0f;
  float cosine = 1.0f;
  // An angle of exactly 0 skips the trigonometry, so unrotated corners are exact sums.
  if (angle != 0.0f) sincos_d(angle, &sine, &cosine);
  for (int i = 0; i < count; ++i) {
    const Corner& c = corners[i];
    float* vertex = out + i * step;
    if (angle == 0.0f) {
      vertex[0] = x + c.dx;
      vertex[1] = y + c.dy;
    } else {
      vertex[0] = x + (c.dx * cosine - c.dy * sine);
      vertex[1] = y + (c.dx * sine + c.dy * cosine);
    }
  }
}

}  // namespace

void rotate4(float x, float y, float halfWidth, float halfHeight, float angle, float* out, int stride) {
  const Corner corners[4] = {
      {-halfWidth, halfHeight}, {halfWidth, halfHeight}, {-halfWidth, -halfHeight}, {halfWidth, -halfHeight}};
  writeCorners(x, y, angle, corners, 4, out, stride);
}

void rotate6(float x, float y, float halfWidth, float halfHeight, float angle, float* out, int stride) {
  if (stride == 0) {
    rotate4(x, y, halfWidth, halfHeight, angle, out, 0);
    return;
  }
  const Corner corners[6] = {{-halfWidth, halfHeight}, {-halfWidth, halfHeight}, {halfWidth, halfHeight},
                             {-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, -halfHeight}};
  writeCorners(x, y, angle, corners, 6, out, stride);
}
