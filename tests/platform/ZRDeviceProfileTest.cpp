// Devices as --device names them, and the main screen they set.
#include <gtest/gtest.h>

#include "ZRDeviceProfile.h"
#include "ZRNotificationCenter.h"
#include "ZRScreenInfo.h"

namespace {

using zrplatform::parseDeviceProfile;

// A device text is width x height @ scale, optionally followed by ":phone" or ":pad", and only
// ":pad" gives the Pad idiom. Pixel sizes are the point sizes times the scale, so 375.5 x 2 gives
// 751 and 414 x 3 gives 1242.
TEST(DeviceProfile, ParsesSizesScalesAndKinds) {
  struct Case {
    const char* text;
    double width, height, scale;
    bool pad;
    int pixelWidth, pixelHeight;
  } cases[] = {
      {"320x480@2", 320, 480, 2, false, 640, 960},
      {"320x568@2:phone", 320, 568, 2, false, 640, 1136},
      {"768x1024@2:pad", 768, 1024, 2, true, 1536, 2048},
      {"480x320@1", 480, 320, 1, false, 480, 320},
      {"414x736@3", 414, 736, 3, false, 1242, 2208},
      {"375.5x667@2", 375.5, 667, 2, false, 751, 1334},
  };
  for (const auto& c : cases) {
    std::string error;
    auto device = parseDeviceProfile(c.text, &error);
    ASSERT_TRUE(device) << c.text << ": " << error;
    EXPECT_EQ(device->width, c.width) << c.text;
    EXPECT_EQ(device->height, c.height) << c.text;
    EXPECT_EQ(device->scale, c.scale) << c.text;
    EXPECT_EQ(device->idiom == zrplatform::DeviceIdiom::Pad, c.pad) << c.text;
    EXPECT_EQ(device->pixelWidth(), c.pixelWidth) << c.text;
    EXPECT_EQ(device->pixelHeight(), c.pixelHeight) << c.text;
  }
  // Each of these is refused with a non-empty error: a missing or empty scale, a scale of 0 or 5,
  // a zero, negative, 9000-wide or non-numeric width, and an empty, unknown or trailing kind.
  for (const char* bad : {"", "320x480", "320@2", "x480@2", "320x480@", "320x480@0", "320x480@5", "0x480@2",
                          "9000x480@2", "-320x480@2", "320x480@2:", "320x480@2:tv", "320x480@2x", "nanx480@2"}) {
    std::string error;
    EXPECT_FALSE(parseDeviceProfile(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(DeviceProfile, TheMainScreenFollowsTheDeviceAndItsOrientation) {
  // The main screen is saved here and put back at the end, since setting a device changes the
  // screen that later tests would otherwise see.
  const zrplatform::ZRScreenInfo saved = zrplatform::mainScreen();
  std::string error;
  // The result is dereferenced unchecked; the first test shows that this text parses.
  zrplatform::setCurrentDevice(*parseDeviceProfile("320x480@2", &error));
  EXPECT_EQ(zrplatform::mainScreen().width, 320);
  EXPECT_EQ(zrplatform::mainScreen().height, 480);
  EXPECT_EQ(zrplatform::mainScreen().scale, 2);

  int posts = 0;
  // A null sender observes orientation posts from anyone; the token is removed before the test
  // ends.
  auto token = zrplatform::defaultCenter().addObserver(zrplatform::ZRDeviceOrientationDidChangeNotification, nullptr,
                                                       [&](const zrplatform::Notification&) { ++posts; });
  zrplatform::setDeviceOrientation(zrplatform::kDeviceOrientationLandscapeRight);
  EXPECT_EQ(zrplatform::mainScreen().width, 480);
  EXPECT_EQ(zrplatform::mainScreen().height, 320);
  zrplatform::setDeviceOrientation(zrplatform::kDeviceOrientationLandscapeRight);  // no change, no post
  zrplatform::setDeviceOrientation(zrplatform::kDeviceOrientationFaceUp);          // lying flat keeps its size
  EXPECT_EQ(zrplatform::mainScreen().width, 320);
  // Two posts: one for turning to landscape and one for lying flat, with none for the repeat.
  EXPECT_EQ(posts, 2);
  zrplatform::defaultCenter().removeObserver(token);
  // The default device goes in first and the saved screen last, so the restored screen is not
  // overwritten by the device.
  zrplatform::setCurrentDevice(zrplatform::DeviceProfile{});
  zrplatform::setMainScreen(saved);
}

}  // namespace
