// The texts people read, in their language: phrases are looked up in the main bundle's Localizable.strings
// property list (keys are the phrases themselves).
#pragma once

#include <string>

namespace zrplatform {

// The bundle's translation of `key`, or `key` itself when the bundle has none. Any thread.
std::string localizedString(const std::string& key);

}  // namespace zrplatform
