/*
 * Measures, mirrors and crops a texture rectangle; cropping on either axis goes through one helper
 * that rewrites a start and end pair in place.
 */
#include "SGTextureRect.h"

#include <cmath>
#include <utility>

namespace {

// Works on the signed extent, so start 0.8, end 0.2, fraction 0.5 anchored at the start gives kept
// -0.3 and end 0.5.
void crop(float& start, float& end, float fraction, SGAnchorMode anchor) {
  float extent = end - start;
  float kept = extent * fraction;
  switch (anchor) {
    case SGAnchorStart:
      end = start + kept;
      break;
    case SGAnchorCenter:
      // Half the removed extent comes off each side, and the end is set from the new start.
      start = start + (extent - kept) * 0.5f;
      end = start + kept;
      break;
    case SGAnchorEnd:
      start = end - kept;
      break;
  }
}

}  // namespace

float SGTextureRect::getWidth() const { return std::fabs(x1 - x0); }

float SGTextureRect::getHeight() const { return std::fabs(y1 - y0); }

void SGTextureRect::flipHorizontally() { std::swap(x0, x1); }

void SGTextureRect::flipVertically() { std::swap(y0, y1); }

void SGTextureRect::cropHorizontally(float fraction, SGAnchorMode anchor) { crop(x0, x1, fraction, anchor); }

void SGTextureRect::cropVertically(float fraction, SGAnchorMode anchor) { crop(y0, y1, fraction, anchor); }
