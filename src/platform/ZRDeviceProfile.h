// The device a game is tried on: its screen in points, the scale from points to pixels, phone or pad, and how it
// is held. Setting the current profile keeps the main screen's facts (ZRScreenInfo.h) in step, so the engine sees
// the same screen as the shell.
#pragma once

#include <optional>
#include <string>

namespace zrplatform {

extern const char* const ZRDeviceOrientationDidChangeNotification;

enum class DeviceIdiom { Phone, Pad };

// Device orientations, numbered as the shell's orientation helpers number them.
enum DeviceOrientationCode {
  kDeviceOrientationUnknown = 0,
  kDeviceOrientationPortrait = 1,
  kDeviceOrientationPortraitUpsideDown = 2,
  kDeviceOrientationLandscapeLeft = 3,
  kDeviceOrientationLandscapeRight = 4,
  kDeviceOrientationFaceUp = 5,
  kDeviceOrientationFaceDown = 6,
};

struct DeviceProfile {
  double width = 320;   // the screen in points, as the device is held upright
  double height = 480;
  double scale = 2;     // pixels per point
  DeviceIdiom idiom = DeviceIdiom::Phone;
  int orientation = kDeviceOrientationPortrait;

  // The screen in points as it is held now: landscape orientations put the long side across.
  double boundsWidth() const;
  double boundsHeight() const;
  // The same in pixels, rounded.
  int pixelWidth() const;
  int pixelHeight() const;
};

// "WxH@S" with an optional ":phone" or ":pad" (phone when absent), e.g. "768x1024@2:pad". Sizes are points from 1
// to 8192, the scale from 1 to 4; a size wider than tall is a device held in landscape.
std::optional<DeviceProfile> parseDeviceProfile(const std::string& text, std::string* error);

const DeviceProfile& currentDevice();
// Makes `profile` the device and sets the main screen from it.
void setCurrentDevice(const DeviceProfile& profile);
// Turns the device; posts ZRDeviceOrientationDidChangeNotification when the orientation changed.
void setDeviceOrientation(int orientation);

}  // namespace zrplatform
