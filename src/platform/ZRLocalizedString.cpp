/*
 * Looks phrases up in the main bundle's Localizable.strings, loading the list once under a lock
 * and reloading it only when the bundle's path changes.
 */
#include "ZRLocalizedString.h"

#include <mutex>

#include "ZRBundle.h"

namespace zrplatform {

std::string localizedString(const std::string& key) {
  const std::string path = mainBundlePath();
  // With no bundle path, the key is its own translation, and nothing is loaded.
  if (path.empty()) return key;
  static std::mutex guard;
  static std::string loadedFrom;
  static PropertyList strings;
  std::lock_guard lock(guard);
  if (loadedFrom != path) {
    strings = PropertyList::load(path + "/Localizable.strings");
    loadedFrom = path;
  }
  return strings.string(key).value_or(key);
}

}  // namespace zrplatform
