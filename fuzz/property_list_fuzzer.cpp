// Property lists (XML or binary, given or made from a recipe): a bundle's Info.plist and the shell's settings files,
// each value read as text, integer and boolean, and the list written back as the user defaults write it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ZRPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The keys the player reads, and a short one the seeds use for every kind of value.
  static const char* const kKeys[] = {"CFBundleIdentifier", "ZRUserID", "ZRAppID", "ZRGameKeyText", "k"};
  // An input beginning with 0xff is a recipe for a binary list (FuzzSupport.h), any other is the list itself.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] == 0xff) bytes = zrfuzz::generatedBinaryList(bytes.substr(1));
  auto list = zrplatform::PropertyList::parse(bytes);
  // What the list holds is written as XML and read back the same, as the user defaults are.
  list.removeUnwritable();
  const std::string xml = list.xml();
  zrfuzz::require(xml.find('\0') == std::string::npos && xml.find("<date/>") == std::string::npos,
                  "the XML written holds every value");
  auto reread = zrplatform::PropertyList::parse(xml);
  zrfuzz::require(reread.valid(), "the XML written reads");
  for (const char* key : kKeys) {
    auto text = list.string(key);
    zrfuzz::require(!text || text->find('\0') == std::string::npos, "a text holds no zero byte");
    zrfuzz::require(reread.string(key) == text && reread.integer(key) == list.integer(key) &&
                        reread.boolean(key) == list.boolean(key),
                    "a value reads back from the XML written unchanged");
  }
  return 0;
}
