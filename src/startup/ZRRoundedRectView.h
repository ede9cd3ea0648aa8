// The small translucent rounded square that carries the loading indicator: a fill colour, a stroke of a colour
// and width drawn inside its edge, and a corner radius (at most half the shorter side).
#pragma once

#include "ZROverlayView.h"

namespace zrshell {

class ZRRoundedRectView : public zroverlay::View {
 public:
  // Black fill and stroke, no stroke width, corners of 8 points, nothing behind it.
  explicit ZRRoundedRectView(const zroverlay::Rect& frame = {});

  const zroverlay::Color& strokeColor() const { return borderColor(); }
  void setStrokeColor(const zroverlay::Color& color) { setBorder(color, borderWidth()); }
  const zroverlay::Color& rectColor() const { return backgroundColor(); }
  void setRectColor(const zroverlay::Color& color) { setBackgroundColor(color); }
  float strokeWidth() const { return borderWidth(); }
  void setStrokeWidth(float width) { setBorder(borderColor(), width); }
  // cornerRadius() and setCornerRadius() are the view's own.
};

}  // namespace zrshell
