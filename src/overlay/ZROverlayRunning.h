// A view's animation under way: what it asked for and the values it started from.
#pragma once

#include "ZROverlayView.h"

namespace zroverlay {

struct View::Running {
  Animation spec;
  float fromOpacity = 1.0f;
  Rect fromFrame;
  float fromRotation = 0.0f;
  double elapsed = 0.0;
};

}  // namespace zroverlay
