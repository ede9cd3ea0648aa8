// A rectangle by its centre and half extents, as the render managers draw sprites.
#pragma once

struct SGRect {
  float x = 0.0f;
  float y = 0.0f;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;

  friend bool operator==(const SGRect&, const SGRect&) = default;
};
