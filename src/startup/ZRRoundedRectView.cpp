/*
 * Sets the view's defaults: black fill, a zero-width black stroke and corners of 8 points.
 */
#include "ZRRoundedRectView.h"

namespace zrshell {

ZRRoundedRectView::ZRRoundedRectView(const zroverlay::Rect& frame) : View(frame) {
  setBorder(zroverlay::Color::black(), 0.0f);
  setBackgroundColor(zroverlay::Color::black());
  setCornerRadius(8.0f);
}

}  // namespace zrshell
