// The house banners a bundle lists in "HouseBanners.json": pictures of the bundle, each with the address a tap
// opens, shown in turn.
//
//   {"rotationSeconds": 30, "banners": [{"image": "images/banner.png", "url": "https://example.org/"}]}
//
// "rotationSeconds" (a positive number, 30 when absent, kMinRotationSeconds when below it, logged) is how long each
// banner stays before the next; "image" is a path inside the bundle (absolute paths and ".." are refused).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zrplugins {

extern const char* const ZRHouseBannerListFileName;  // "HouseBanners.json"
inline constexpr double kMinRotationSeconds = 1.0;

struct HouseBanner {
  std::string image;
  std::string url;
  friend bool operator==(const HouseBanner&, const HouseBanner&) = default;
};

struct HouseBannerList {
  double rotationSeconds = 30.0;
  std::vector<HouseBanner> banners;
};

// The list in `text`, or nothing with the reason in *error when it is not such a list.
std::optional<HouseBannerList> parseHouseBannerList(const std::string& text, std::string* error);

}  // namespace zrplugins
