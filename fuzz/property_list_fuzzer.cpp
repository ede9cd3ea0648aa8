// Property lists (XML or binary, given or made from a recipe): a bundle's Info.plist and the shell's settings files,
// each value read as text, integer and boolean, and the list written back as the user defaults write it. The check
// that comes before libplist is held to the tree libplist builds and to the XML written of it, with limits far below
// the player's (PropertyListShapes.h).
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

bool isBinary(const std::string& bytes) { return bytes.compare(0, 8, "bplist00") == 0; }

// An XML list whose texts the check cut into parts reads as the bytes themselves do.
void checkCutTexts(const std::string& bytes, const zrplatform::CheckedPropertyList& checked, void* tree) {
  if (isBinary(bytes) || checked.rewritten.empty() || bytes.size() > kMaxDirectRead) return;
  plist_t direct = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &direct);
  zrplatform::PropertyListTree owned(direct);
  zrfuzz::require(direct && zrplatform::propertyListXml(direct) == zrplatform::propertyListXml(tree),
                  "a list whose texts are cut into parts reads as it was");
}

// A binary list written again (its repeated keys written away) has an offset table as narrow as its offsets allow:
// a table of a byte an entry is not copied into one of eight.
void checkRewrite(const std::string& bytes, const zrplatform::CheckedPropertyList& checked) {
  if (!isBinary(bytes) || checked.rewritten.empty()) return;
  const std::string& list = checked.rewritten;
  const size_t trailer = list.size() - 32;
  uint64_t table = 0;
  for (size_t i = 0; i < 8; ++i) table = table << 8 | static_cast<uint8_t>(list[trailer + 24 + i]);
  const unsigned narrowest = table <= 0xff ? 1 : table <= 0xffff ? 2 : table <= 0xffffffff ? 4 : 8;
  zrfuzz::require(static_cast<uint8_t>(list[trailer + 6]) == narrowest, "a list written again has a narrow table");
}

// What the check counts is the tree's and the XML's written of it: a binary list's nodes and written bytes, and its
// depth as written; an XML list's depth at least; the keys' share of either. The XML written is within its limit and
// is accepted again (the values it cannot hold as they are, which the player leaves out, read back otherwise).
void checkTheCheck(const std::string& bytes) {
  zrplatform::CheckedPropertyList checked;
  auto tree = zrplatform::parsePropertyListTree(bytes, nullptr, &checked);
  if (!tree) return;
  const std::string written = zrplatform::propertyListXml(tree.get());
  zrfuzz::require(written.size() <= zrplatform::propertyListLimits().written.forBytes(bytes.size()),
                  "the XML written of a list is within its limit");
  zrplatform::CheckedPropertyList writtenChecked;
  auto again = zrplatform::parsePropertyListTree(written, nullptr, &writtenChecked);
  zrfuzz::require(again != nullptr, "the XML written of an accepted list is accepted, and reads");
  const zrfuzz::TreeShape asRead = zrfuzz::treeShape(tree.get()), asWritten = zrfuzz::treeShape(again.get());
  zrfuzz::require(checked.shape.keys == asRead.keys && writtenChecked.shape.keys == asWritten.keys &&
                      writtenChecked.shape.keys <= written.size(),
                  "the keys' share is the tree's, and at most the XML written");
  zrfuzz::require(asWritten.depth <= checked.shape.depth, "the tree written is no deeper than counted");
  if (isBinary(bytes)) {
    zrfuzz::require(asWritten.depth == checked.shape.depth, "the depth counted is the tree's as written");
    zrfuzz::require(asRead.nodes == checked.shape.nodes, "the nodes counted are the tree's");
    zrfuzz::require(written.size() == checked.shape.written, "the bytes counted are the XML written");
  }
  checkCutTexts(bytes, checked, tree.get());
  checkRewrite(bytes, checked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zrfuzz::readWithFuzzingLimits();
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
  // What the list holds is written as XML and read back the same, as the user defaults are; without the values XML
  // cannot hold, a list may be refused (its keys allowed fewer steps), which the user defaults read as unreadable.
  const bool leftOut = !list.removeUnwritable().empty();
  const std::string xml = list.xml();
  zrfuzz::require(xml.find('\0') == std::string::npos && xml.find("<date/>") == std::string::npos,
                  "the XML written holds every value");
  auto reread = zrplatform::PropertyList::parse(xml);
  zrfuzz::require(reread.valid() || leftOut, "the XML written reads");
  if (!reread.valid()) return 0;
  zrfuzz::require(reread.xml() == xml, "the XML written reads back as written");
  for (const char* key : kKeys) {
    auto text = list.string(key);
    zrfuzz::require(!text || text->find('\0') == std::string::npos, "a text holds no zero byte");
    zrfuzz::require(reread.string(key) == text && reread.integer(key) == list.integer(key) &&
                        reread.boolean(key) == list.boolean(key),
                    "a value reads back from the XML written unchanged");
  }
  return 0;
}
