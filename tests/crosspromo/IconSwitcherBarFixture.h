// What the icon bar's tests share: a device and an overlay of its size, items, a coloured icon, and a delegate
// that records what the bar tells it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GoldenPNG.h"
#include "TestSupport.h"
#include "ZRClock.h"
#include "ZRDeviceProfile.h"
#include "ZRIconSwitcherViewController.h"
#include "ZRMainQueue.h"

namespace zrcrosspromo {

struct RecordingBarDelegate : ZRIconSwitcherViewControllerDelegate {
  std::vector<int> dismissals;
  std::vector<std::string> taps;           // "caption slot page"
  std::vector<ZRSlotRange> shown;          // the reported ranges, in order
  std::vector<std::string> shownCaptions;  // the items reported, in order
  void iconSwitcherDidDismiss(ZRIconSwitcherViewController&, int reason) override { dismissals.push_back(reason); }
  void iconSwitcherReceivedTapOn(ZRIconSwitcherViewController&, const ZRIconSwitcherItem& item, unsigned slot,
                                 unsigned page) override {
    taps.push_back(item.caption + " " + std::to_string(slot) + " " + std::to_string(page));
  }
  void iconsDidDisplay(const std::vector<ZRIconSwitcherItem>& items, unsigned start, unsigned) override {
    shown.push_back({start, static_cast<unsigned>(items.size())});
    for (const auto& item : items) shownCaptions.push_back(item.caption);
  }
};

inline std::vector<ZRIconSwitcherItem> gameItems(size_t count) {
  std::vector<ZRIconSwitcherItem> items;
  for (size_t i = 0; i < count; ++i) items.push_back({"Game " + std::to_string(i), nullptr, "https://x/" + std::to_string(i)});
  return items;
}

// A 4 × 4 icon of one colour, written under `dir`.
inline std::shared_ptr<zroverlay::Image> colouredIcon(const zrtest::TempDir& dir, uint8_t r, uint8_t g, uint8_t b) {
  zrtest::RgbaFrame frame{4, 4, {}};
  for (int i = 0; i < 16; ++i) frame.pixels.insert(frame.pixels.end(), {r, g, b, 255});
  const std::string path = dir.str() + "/icon" + std::to_string(r) + "_" + std::to_string(g) + "_" +
                           std::to_string(b) + ".png";
  EXPECT_EQ(zrtest::writePNG(frame, path), "");
  return zroverlay::Image::load(path);
}

// Sets the device ("WxH@S:idiom") and sizes the overlay to it.
inline void useDevice(const std::string& device, zroverlay::Overlay& overlay) {
  std::string error;
  auto profile = zrplatform::parseDeviceProfile(device, &error);
  ASSERT_TRUE(profile) << error;
  zrplatform::setCurrentDevice(*profile);
  overlay.setViewport(static_cast<int>(profile->boundsWidth()), static_cast<int>(profile->boundsHeight()), 1.0f);
}

// Runs the main queue's tasks due within `seconds` of the virtual clock, in steps of `step`, moving the overlay's
// animations along.
inline void passTime(zroverlay::Overlay& overlay, double seconds, double step = 0.1) {
  for (double t = 0.0; t < seconds - 1e-9; t += step) {
    zrplatform::clock::advance(step);
    overlay.advance(step);
    zrplatform::mainQueue().drain();
  }
}

}  // namespace zrcrosspromo
