// How a window's shape turns the device. A window wider than high is a device held in a landscape, a taller one a
// device held upright; which of the two the device turns to follows what the game supports, so a resize turns the
// game when the game can turn, and the game's own orientation answers (ZRGameViewController) decide the rest.
#pragma once

namespace zrshell {

class ZROrientationSupport;

// The device orientation (kDeviceOrientation*) for a window of the given shape: `current` when it already fits the
// shape; otherwise the first of the shape's two (landscape: left then right; upright: portrait then upside down)
// that the game supports, or the shape's first when it supports neither.
int orientationForWindowShape(bool landscape, int current, const ZROrientationSupport& supported);

// The other landscape for a device held in one; any other orientation is kept.
int otherLandscape(int current);

}  // namespace zrshell
