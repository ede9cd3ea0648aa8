// The advertisement lists of a bundle or a refresh: the house banners list and the full-screen providers' list.
// The first byte chooses the reader and, for the providers' list, the percent the choice is made with.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ZRAdProviderList.h"
#include "ZRHouseBannerList.h"

namespace {

void checkHouseBanners(const std::string& text) {
  std::string error;
  auto list = zrplugins::parseHouseBannerList(text, &error);
  if (!list) {
    zrfuzz::require(!error.empty(), "a refused list says why");
    return;
  }
  // A NaN or infinite rotation fails isfinite, and zero or a negative one fails the second test.
  zrfuzz::require(std::isfinite(list->rotationSeconds) && list->rotationSeconds > 0, "rotation time is positive");
  for (const auto& banner : list->banners) {
    zrfuzz::require(!banner.image.empty() && banner.image[0] != '/', "every banner image is a relative path");
    // The image path is cut at each '/' into parts, the last included: start runs up to the size
    // itself and end is clamped to it when no '/' is left, so "a/../b" checks "a", ".." and "b",
    // and ".." fails.
    for (size_t start = 0; start <= banner.image.size();) {
      const size_t end = std::min(banner.image.find('/', start), banner.image.size());
      zrfuzz::require(banner.image.compare(start, end - start, "..") != 0, "no banner image climbs out of the bundle");
      start = end + 1;
    }
  }
}

void checkAdProviders(const std::string& bytes, int percent) {
  std::string name;
  zrplugins::AdProviderTiming timing;
  const auto result = zrplugins::chooseAdProvider(bytes, percent, &name, &timing);
  const bool keepable = zrplugins::isAdProviderList(bytes);
  // A list that can't be read or names no provider must never be kept as an advertisement-provider
  // list.
  if (result == zrplugins::AdProviderListResult::Unreadable || result == zrplugins::AdProviderListResult::NoProviders)
    zrfuzz::require(!keepable, "a list without providers is not kept");
  // Any result but Chosen leaves the name empty and the timing at its defaults, just as they were
  // before the call.
  if (result != zrplugins::AdProviderListResult::Chosen)
    zrfuzz::require(name.empty() && timing == zrplugins::AdProviderTiming{}, "no choice leaves everything as it was");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto input = zrfuzz::chooseReader(data, size);
  if (!input) return 0;
  if (input->choice & 1)
    checkAdProviders(input->bytes, 1 + (input->choice >> 1) % 100);
  else
    checkHouseBanners(input->bytes);
  return 0;
}
