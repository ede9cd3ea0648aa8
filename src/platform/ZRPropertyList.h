// Property-list files (XML or binary), read through libplist: the bundle's Info.plist and the shell's own files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zrplatform {

// The text of a libplist string node, or nothing when it holds a zero byte: such a text cannot be handed on as a
// C string without changing it (and libplist's own copying call aborts on it). `node` is a plist_t.
std::optional<std::string> propertyListText(void* node);

// Calls `member` with each key and value of a dictionary node (a plist_t), in order, while it answers true; false
// when the node is no dictionary or a call answered false. Trees from `parsePropertyListTree` hold no key with a
// zero byte, so every key reaches `member` whole.
bool forEachDictionaryMember(void* dict, const std::function<bool(const std::string& key, void* value)>& member);

// Calls `item` with each item of an array node (a plist_t), in order, while it answers true; false when the node
// is no array or a call answered false. Each step is one, where libplist's indexing walks the array of a binary
// list from its start.
bool forEachArrayItem(void* array, const std::function<bool(void* item)>& item);

// A tree (a plist_t) as XML, as libplist writes it.
std::string propertyListXml(void* root);

struct PropertyListTreeFree {
  void operator()(void* node) const;
};
using PropertyListTree = std::unique_ptr<void, PropertyListTreeFree>;  // a plist_t

struct CheckedPropertyList;

// Property-list bytes (XML or binary) as a libplist tree, or null when they are not a property list or are refused
// (with the reason in *refusal). Every reader of a property list takes its tree from here: the bytes are checked
// first (ZRPropertyListCheck.h), with the limits in force (propertyListLimits()), so that no list costs more than
// a small multiple of its size in time, memory or stack, or in the XML written of it, and no key holds a zero byte
// (libplist's key accessors abort on one); a key present more than once in a dictionary keeps its first place and
// its last value only (as libplist's XML reader keeps it), so what is read is what is written back. What the check
// found goes to *checked.
PropertyListTree parsePropertyListTree(const std::string& bytes, std::string* refusal = nullptr,
                                       CheckedPropertyList* checked = nullptr);

class PropertyList {
 public:
  PropertyList() = default;
  ~PropertyList();
  PropertyList(PropertyList&& other) noexcept;
  PropertyList& operator=(PropertyList&& other) noexcept;
  PropertyList(const PropertyList&) = delete;
  PropertyList& operator=(const PropertyList&) = delete;

  // Reads a file; an empty list (and a message in *error) when it is missing or not a property list.
  static PropertyList load(const std::string& path, std::string* error = nullptr);
  static PropertyList parse(const std::string& bytes, std::string* refusal = nullptr);
  // An empty dictionary, to be filled with the setters.
  static PropertyList dictionary();

  bool valid() const { return m_root != nullptr; }
  bool contains(const std::string& key) const { return item(key) != nullptr; }
  // Top-level dictionary values. Numbers read as text and text as numbers where that is exact; a real number reads
  // as an integer truncated toward zero; the texts "true", "yes", "false" and "no" (in any case) read as booleans.
  // Nothing when the value is of another kind, a text holds a zero byte, or a
  // number lies outside the 64-bit signed range (or is not a number).
  std::optional<std::string> string(const std::string& key) const;
  std::optional<int64_t> integer(const std::string& key) const;
  std::optional<bool> boolean(const std::string& key) const;
  std::optional<double> real(const std::string& key) const;

  // Top-level dictionary values; a list that is not valid becomes an empty dictionary first.
  void setString(const std::string& key, const std::string& value);
  void setInteger(const std::string& key, int64_t value);
  void setBoolean(const std::string& key, bool value);
  void setReal(const std::string& key, double value);
  void remove(const std::string& key);
  // Removes the top-level values that an XML property list cannot hold as they are (a date written as another or
  // as none, a text holding a zero byte, anywhere inside the value), so that what is written reads back the same.
  // The keys removed, in order. Time linear in the list's file: a binary list's dates were judged on its bytes,
  // where one date may stand under many references.
  std::vector<std::string> removeUnwritable();
  // The list as an XML property list.
  std::string xml() const;
  bool has(const std::string& key) const { return item(key) != nullptr; }
  // A dictionary value, copied into a list of its own (an empty list when it is missing or not a dictionary).
  PropertyList dictionary(const std::string& key) const;
  // The texts of an array value, skipping items that are not texts (empty when it is missing or not an array).
  std::vector<std::string> stringArray(const std::string& key) const;
  // The bytes of each data item of an array value.
  std::vector<std::string> dataArray(const std::string& key) const;

 private:
  void* item(const std::string& key) const;
  void set(const std::string& key, void* node);
  bool holdsUnwritable(const std::string& key, void* value) const;
  void* m_root = nullptr;
  // Read from a binary list: its dates were looked at on its bytes, and these top-level keys hold one that does not
  // write back (a value set since is not among them).
  bool m_datesLookedAt = false;
  std::set<std::string> m_keysHoldingUnwritableDates;
};

}  // namespace zrplatform
