/*
 * Parses a bundle's banner list from JSON text with jansson and checks every field before
 * returning. The caller gets either a complete list or one reason. The first bad field ends the
 * parse, and an empty banners array is accepted.
 */
#include "ZRHouseBannerList.h"

#include <jansson.h>

#include <cmath>
#include <memory>

#include "ZRLog.h"

namespace zrplugins {

const char* const ZRHouseBannerListFileName = "HouseBanners.json";

namespace {

using JsonPtr = std::unique_ptr<json_t, decltype(&json_decref)>;

std::optional<HouseBannerList> fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return std::nullopt;
}

// A relative path that stays inside the folder it is read from.
bool staysInside(const std::string& path) {
  // Splits on '/' and refuses any segment that is exactly "..": "images/../x.png" is refused,
  // "images/..x.png" passes.
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

const char* text(json_t* object, const char* key) {
  json_t* value = json_object_get(object, key);
  // Null for a missing key, a non-string value, or an entry that is not an object.
  return json_is_string(value) ? json_string_value(value) : nullptr;
}

}  // namespace

std::optional<HouseBannerList> parseHouseBannerList(const std::string& bytes, std::string* error) {
  json_error_t parseError;
  JsonPtr root(json_loadb(bytes.data(), bytes.size(), 0, &parseError), json_decref);
  if (!root) return fail(error, std::string("not JSON: ") + parseError.text);
  if (!json_is_object(root.get())) return fail(error, "not an object");
  HouseBannerList list;
  if (json_t* seconds = json_object_get(root.get(), "rotationSeconds")) {
    // NaN fails the > 0 test and infinity fails isfinite, so both are refused.
    if (!json_is_number(seconds) || !(json_number_value(seconds) > 0) || !std::isfinite(json_number_value(seconds)))
      return fail(error, "\"rotationSeconds\" is not a positive number");
    list.rotationSeconds = json_number_value(seconds);
    // Each turn loads a picture: a tiny rotation would load one every frame.
    if (list.rotationSeconds < kMinRotationSeconds) {
      LOGE("ZRHouseBanner", "\"rotationSeconds\" of %g is below %g: each banner stays %g s", list.rotationSeconds,
           kMinRotationSeconds, kMinRotationSeconds);
      // Clamped rather than refused: 0.2 becomes 1.0.
      list.rotationSeconds = kMinRotationSeconds;
    }
  }
  json_t* banners = json_object_get(root.get(), "banners");
  if (!json_is_array(banners)) return fail(error, "no \"banners\" array");
  for (size_t i = 0; i < json_array_size(banners); ++i) {
    json_t* entry = json_array_get(banners, i);
    const char* image = text(entry, "image");
    const char* url = text(entry, "url");
    // The index in the message counts from 0.
    if (!image || !url) return fail(error, "banner " + std::to_string(i) + " lacks an \"image\" or a \"url\" text");
    if (!staysInside(image)) return fail(error, "banner " + std::to_string(i) + "'s image leaves the bundle");
    list.banners.push_back({image, url});
  }
  return list;
}

}  // namespace zrplugins
