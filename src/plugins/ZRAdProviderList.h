// The full-screen advertisement providers' list, "adproviders.json": {"providers": [entry, ...]}, each entry an
// object whose members are all optional: "provider" (name), "percentToUse" (integer weight), "showAtStart" and
// "showBetweenScenes" (only JSON true counts as true) and "secsBetweenViews" (integer).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zrplugins {

extern const char* const ZRAdProviderListFileName;  // "adproviders.json"

// The timing the chosen entry sets; members it lacks keep their values.
struct AdProviderTiming {
  bool showAtStart = false;
  bool showBetweenScenes = false;
  double secsBetweenViews = 0;
  friend bool operator==(const AdProviderTiming&, const AdProviderTiming&) = default;
};

enum class AdProviderListResult {
  Unreadable,   // not JSON, or not an object
  NoProviders,  // an object without "providers"
  NoWinner,     // no entry won (an empty array included): the timing is untouched
  Chosen,
};

// Chooses from the list in `bytes` with `percent` (1 to 100): an entry with an integer weight p wins when p ≥ 1
// and percent ≤ p, otherwise percent goes down by p (a weight that is not an integer counts as 0); entries without
// a weight are passed over. The winner's name goes to *name (empty when it has none) and its members to *timing.
AdProviderListResult chooseAdProvider(const std::string& bytes, int percent, std::string* name,
                                      AdProviderTiming* timing);

// True when `bytes` is a list a refresh may keep: an object with a "providers" array.
bool isAdProviderList(const std::string& bytes);

}  // namespace zrplugins
