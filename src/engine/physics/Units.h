// Scripts work in pixels, the physics engine in metres: every value crosses at these fixed factors.
#pragma once

#include <box2d/box2d.h>

#include <optional>

namespace zr::physics {

inline constexpr double kPixelsToMetres = 0.02;
inline constexpr double kMetresToPixels = 50.0;
inline constexpr double kRadiansToDegrees = 57.29577951308232;
// The smallest box half-extent, in metres: the single-precision 0.01 widened to double.
inline constexpr double kMinHalfExtent = 0.009999999776482582;

// `value` as a float for the physics engine, or nothing when it is not finite as a float. The engine asserts on
// non-finite positions and angles, and spreads NaN through every body it touches.
std::optional<float> finiteFloat(double value);
std::optional<b2Vec2> finiteVector(double x, double y);
// (x, y) in pixels as metres.
inline std::optional<b2Vec2> metres(double x, double y) {
  return finiteVector(x * kPixelsToMetres, y * kPixelsToMetres);
}

}  // namespace zr::physics
