/*
 * Holds the one current device, which starts as a 320 x 480 phone at scale 2 held upright, parses
 * device texts into profiles, and keeps the main screen in step: each change of device or
 * orientation hands setMainScreen the scale and the bounds as held now. Only an orientation change
 * posts a notification, after the screen is updated, so observers read the new bounds.
 */
#include "ZRDeviceProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ZRNotificationCenter.h"
#include "ZRScreenInfo.h"

namespace zrplatform {

const char* const ZRDeviceOrientationDidChangeNotification = "ZRDeviceOrientationDidChangeNotification";

namespace {

constexpr double kMaxPoints = 8192;
constexpr double kMaxScale = 4;

DeviceProfile g_device;

bool isLandscape(int orientation) {
  return orientation == kDeviceOrientationLandscapeLeft || orientation == kDeviceOrientationLandscapeRight;
}
bool isPortrait(int orientation) {
  return orientation == kDeviceOrientationPortrait || orientation == kDeviceOrientationPortraitUpsideDown;
}

void updateMainScreen() {
  setMainScreen(ZRScreenInfo{g_device.scale, g_device.boundsWidth(), g_device.boundsHeight()});
}

// A number filling the whole of `text`, within [least, most].
bool readNumber(const std::string& text, double least, double most, double* value) {
  // An empty part is refused; strtod must consume the whole text, so "2x" or "1.5 " fail, and
  // infinities and NaN fail the isfinite test.
  if (text.empty()) return false;
  char* end = nullptr;
  *value = strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(*value) && *value >= least && *value <= most;
}

}  // namespace

double DeviceProfile::boundsWidth() const {
  // Unknown, face up and face down keep the sizes as given. A 768 x 1024 profile held in landscape
  // has bounds 1024 x 768, and pixels 2048 x 1536 at scale 2.
  if (isLandscape(orientation)) return std::max(width, height);
  if (isPortrait(orientation)) return std::min(width, height);
  return width;
}

double DeviceProfile::boundsHeight() const {
  if (isLandscape(orientation)) return std::min(width, height);
  if (isPortrait(orientation)) return std::max(width, height);
  return height;
}

int DeviceProfile::pixelWidth() const { return static_cast<int>(std::lround(boundsWidth() * scale)); }
int DeviceProfile::pixelHeight() const { return static_cast<int>(std::lround(boundsHeight() * scale)); }

std::optional<DeviceProfile> parseDeviceProfile(const std::string& text, std::string* error) {
  const std::string form = "a device is WxH@S with an optional :phone or :pad (e.g. 320x480@2 or 768x1024@2:pad)";
  std::string size = text;
  DeviceProfile profile;
  // Only the text after the first colon names the idiom; ":phone" leaves the default.
  if (size_t colon = size.find(':'); colon != std::string::npos) {
    const std::string idiom = size.substr(colon + 1);
    size.resize(colon);
    if (idiom == "pad") {
      profile.idiom = DeviceIdiom::Pad;
    } else if (idiom != "phone") {
      *error = "unknown device kind \"" + idiom + "\": " + form;
      return std::nullopt;
    }
  }
  const size_t x = size.find('x');
  const size_t at = size.find('@');
  // The x must come before the @, so "2@320x480" is refused. For "320x480@2" x is 3 and at is 7,
  // giving "320", "480" and "2".
  if (x == std::string::npos || at == std::string::npos || at < x) {
    *error = "\"" + text + "\" is not a device: " + form;
    return std::nullopt;
  }
  if (!readNumber(size.substr(0, x), 1, kMaxPoints, &profile.width) ||
      !readNumber(size.substr(x + 1, at - x - 1), 1, kMaxPoints, &profile.height) ||
      !readNumber(size.substr(at + 1), 1, kMaxScale, &profile.scale)) {
    *error = "\"" + text + "\" is out of range: sizes are 1 to 8192 points, the scale 1 to 4";
    return std::nullopt;
  }
  // A square screen counts as portrait.
  profile.orientation = profile.width > profile.height ? kDeviceOrientationLandscapeLeft : kDeviceOrientationPortrait;
  return profile;
}

const DeviceProfile& currentDevice() { return g_device; }

void setCurrentDevice(const DeviceProfile& profile) {
  g_device = profile;
  updateMainScreen();
}

void setDeviceOrientation(int orientation) {
  // The same orientation again changes nothing and posts nothing.
  if (orientation == g_device.orientation) return;
  g_device.orientation = orientation;
  updateMainScreen();
  defaultCenter().post(ZRDeviceOrientationDidChangeNotification, nullptr);
}

}  // namespace zrplatform
