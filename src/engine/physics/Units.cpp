#include "Units.h"

#include <cfloat>
#include <cmath>

namespace zr::physics {

std::optional<float> finiteFloat(double value) {
  // Converting a double beyond the float range is undefined, so the range is checked first.
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return std::nullopt;
  return static_cast<float>(value);
}

std::optional<b2Vec2> finiteVector(double x, double y) {
  auto fx = finiteFloat(x);
  auto fy = finiteFloat(y);
  if (!fx || !fy) return std::nullopt;
  return b2Vec2(*fx, *fy);
}

}  // namespace zr::physics
