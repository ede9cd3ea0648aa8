// A colour as four floats, red, green, blue and alpha, unclamped.
#pragma once

struct SGColor {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  friend bool operator==(const SGColor&, const SGColor&) = default;
};
