// Property lists (XML or binary, given or made from a recipe): a bundle's Info.plist and the shell's settings files,
// each value read as text, integer and boolean, and the list written back as the user defaults write it. The check
// that comes before libplist is held to the tree libplist builds.
#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PropertyListShapes.h"
#include "PropertyListTree.h"
#include "ZRPropertyList.h"
#include "ZRPropertyListCheck.h"

namespace {

// Lists the check writes again are read directly too, to compare, up to this size: libplist's own reading of a
// text full of entities takes time with the square of its length.
constexpr size_t kMaxDirectRead = 64 << 10;

// The tree read is no deeper than counted (as deep, but where a value given again under a key was deeper), and a
// binary list read as it is has the nodes counted; an XML list whose texts the check cut into parts reads as the
// bytes themselves do.
void checkTheCheck(const std::string& bytes) {
  const auto checked = zrplatform::checkPropertyList(bytes);
  if (checked.refusal != zrplatform::PropertyListRefusal::kNone) return;
  auto tree = zrplatform::parsePropertyListTree(bytes);
  if (!tree) return;
  const zrfuzz::TreeShape shape = zrfuzz::treeShape(tree.get());
  zrfuzz::require(shape.depth <= checked.shape.depth, "the tree is no deeper than counted");
  const bool binary = bytes.compare(0, 8, "bplist00") == 0;
  if (binary && checked.rewritten.empty()) {
    zrfuzz::require(shape.depth == checked.shape.depth, "the depth counted is the tree's");
    zrfuzz::require(shape.nodes == checked.shape.nodes, "the nodes counted are the tree's");
  }
  if (binary || checked.rewritten.empty() || bytes.size() > kMaxDirectRead) return;
  plist_t direct = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &direct);
  zrplatform::PropertyListTree owned(direct);
  zrfuzz::require(direct && zrplatform::propertyListXml(direct) == zrplatform::propertyListXml(tree.get()),
                  "a list whose texts are cut into parts reads as it was");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The keys the player reads, and a short one the seeds use for every kind of value.
  static const char* const kKeys[] = {"CFBundleIdentifier", "ZRUserID", "ZRAppID", "ZRGameKeyText", "k"};
  // An input beginning with 0xff is a recipe for a binary list (FuzzSupport.h), with 0xfe or 0xfd one for a list of
  // a costly shape, binary or XML (PropertyListShapes.h); any other is the list itself.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] == 0xff) bytes = zrfuzz::generatedBinaryList(bytes.substr(1));
  if (size > 0 && (data[0] == 0xfe || data[0] == 0xfd))
    bytes = zrfuzz::generatedShape(bytes.substr(1), data[0] == 0xfd);
  checkTheCheck(bytes);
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
