// Property lists (XML or binary): a bundle's Info.plist and the shell's settings files, each value read as text,
// integer and boolean.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ZRPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The keys the player reads, and a short one the seeds use for every kind of value.
  static const char* const kKeys[] = {"CFBundleIdentifier", "ZRUserID", "ZRAppID", "ZRGameKeyText", "k"};
  auto list = zrplatform::PropertyList::parse(std::string(reinterpret_cast<const char*>(data), size));
  for (const char* key : kKeys) {
    auto text = list.string(key);
    zrfuzz::require(!text || text->find('\0') == std::string::npos, "a text holds no zero byte");
    list.integer(key);
    list.boolean(key);
  }
  return 0;
}
