/*
 * Parses the providers list with jansson and picks one entry by walking the weights, taking each
 * losing weight off the percent. The parsed tree sits in a unique_ptr with json_decref as its
 * deleter, so it is released on every return.
 */
#include "ZRAdProviderList.h"

#include <jansson.h>

#include <memory>

namespace zrplugins {

const char* const ZRAdProviderListFileName = "adproviders.json";

namespace {

using JsonPtr = std::unique_ptr<json_t, decltype(&json_decref)>;

JsonPtr parseObject(const std::string& bytes) {
  JsonPtr root(json_loadb(bytes.data(), bytes.size(), 0, nullptr), json_decref);
  // A root that is valid JSON but not an object is treated like a parse failure.
  if (!json_is_object(root.get())) root.reset();
  return root;
}

void applyTiming(json_t* entry, AdProviderTiming* timing) {
  if (json_t* value = json_object_get(entry, "showAtStart")) timing->showAtStart = json_is_true(value);
  if (json_t* value = json_object_get(entry, "showBetweenScenes")) timing->showBetweenScenes = json_is_true(value);
  json_t* seconds = json_object_get(entry, "secsBetweenViews");
  // Only an integer counts here: 30.0 or "30" leaves secsBetweenViews as it was.
  if (json_is_integer(seconds)) timing->secsBetweenViews = static_cast<double>(json_integer_value(seconds));
}

}  // namespace

AdProviderListResult chooseAdProvider(const std::string& bytes, int percent, std::string* name,
                                      AdProviderTiming* timing) {
  JsonPtr root = parseObject(bytes);
  if (!root) return AdProviderListResult::Unreadable;
  json_t* providers = json_object_get(root.get(), "providers");
  if (!providers) return AdProviderListResult::NoProviders;
  long long u = percent;
  // json_array_size gives 0 when "providers" is not an array, which ends in NoWinner. Example:
  // percent 70 with weights 50 then 30 leaves 20 after the first entry, and the second entry wins.
  for (size_t i = 0; i < json_array_size(providers); ++i) {
    json_t* entry = json_array_get(providers, i);
    json_t* weight = json_object_get(entry, "percentToUse");
    if (!weight) continue;
    const long long p = json_is_integer(weight) ? json_integer_value(weight) : 0;
    // A zero weight neither wins nor changes the percent. A negative weight raises it: 40 after a
    // weight of -10 becomes 50.
    if (p >= 1 && u <= p) {
      json_t* provider = json_object_get(entry, "provider");
      *name = json_is_string(provider) ? json_string_value(provider) : "";
      applyTiming(entry, timing);
      return AdProviderListResult::Chosen;
    }
    // Weights near the integer limits: once the walk overflows, no later entry can win.
    if (__builtin_sub_overflow(u, p, &u)) return AdProviderListResult::NoWinner;
  }
  return AdProviderListResult::NoWinner;
}

bool isAdProviderList(const std::string& bytes) {
  JsonPtr root = parseObject(bytes);
  return root && json_is_array(json_object_get(root.get(), "providers"));
}

}  // namespace zrplugins
