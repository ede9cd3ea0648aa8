/*
 * Maps a window's shape to a device orientation the game supports, keeping the current one when it
 * already fits, and swaps one landscape for the other.
 */
#include "ZRWindowOrientation.h"

#include "ZRDeviceProfile.h"
#include "ZROrientationSupport.h"

namespace zrshell {

int orientationForWindowShape(bool landscape, int current, const ZROrientationSupport& supported) {
  using namespace zrplatform;
  const int first = landscape ? kDeviceOrientationLandscapeLeft : kDeviceOrientationPortrait;
  const int second = landscape ? kDeviceOrientationLandscapeRight : kDeviceOrientationPortraitUpsideDown;
  // Example: a landscape window while held in landscape right keeps landscape right; from portrait
  // it becomes landscape left, or landscape right only when the game supports right but not left.
  if (current == first || current == second) return current;
  if (!supported.isGameOrientationSupported(first) && supported.isGameOrientationSupported(second)) return second;
  return first;
}

int otherLandscape(int current) {
  using namespace zrplatform;
  if (current == kDeviceOrientationLandscapeLeft) return kDeviceOrientationLandscapeRight;
  if (current == kDeviceOrientationLandscapeRight) return kDeviceOrientationLandscapeLeft;
  return current;
}

}  // namespace zrshell
