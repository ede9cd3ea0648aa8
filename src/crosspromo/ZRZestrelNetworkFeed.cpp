/*
 * Converts the feed to and from an XML property list through libplist, and reads single values out
 * of it. Writing builds a dictionary tree that root owns. Reading walks a parsed tree and refuses
 * the whole list when a top-level member is neither a text nor an array, or when any entry holds a
 * value that is not a text.
 */
#include "ZRZestrelNetworkFeed.h"

#include "ZRPropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace zrcrosspromo {

namespace {

using PlistPtr = std::unique_ptr<void, void (*)(plist_t)>;

// Frees the node together with every item added under it, so only the root needs an owner.
PlistPtr owned(plist_t node) { return PlistPtr(node, plist_free); }

// The texts of a dictionary node; nothing when any value is not a text.
std::optional<ZRFeedEntry> entryFrom(plist_t dict) {
  ZRFeedEntry entry;
  const bool ok = zrplatform::forEachDictionaryMember(dict, [&](const std::string& key, plist_t value) {
    if (plist_get_node_type(value) != PLIST_STRING) return false;
    auto text = zrplatform::propertyListText(value);
    if (!text) return false;
    entry[key] = std::move(*text);
    return true;
  });
  if (!ok) return std::nullopt;
  return entry;
}

}  // namespace

std::optional<std::string> feedText(const ZRFeed& feed, const std::string& key) {
  auto found = feed.find(key);
  if (found == feed.end() || !std::holds_alternative<std::string>(found->second)) return std::nullopt;
  return std::get<std::string>(found->second);
}

const std::vector<ZRFeedEntry>& feedEntries(const ZRFeed& feed, const std::string& key) {
  // A static empty list, so the returned reference stays valid after the call when the key is
  // missing.
  static const std::vector<ZRFeedEntry> none;
  auto found = feed.find(key);
  if (found == feed.end() || !std::holds_alternative<std::vector<ZRFeedEntry>>(found->second)) return none;
  return std::get<std::vector<ZRFeedEntry>>(found->second);
}

double feedNumber(const ZRFeed& feed, const std::string& key) {
  auto text = feedText(feed, key);
  // strtod reads only the leading number: "12.5x" gives 12.5 and "abc" gives 0.
  return text ? std::strtod(text->c_str(), nullptr) : 0.0;
}

std::string feedToPropertyList(const ZRFeed& feed) {
  PlistPtr root = owned(plist_new_dict());
  for (const auto& [key, value] : feed) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      plist_dict_set_item(root.get(), key.c_str(), plist_new_string(text->c_str()));
      continue;
    }
    plist_t list = plist_new_array();
    for (const auto& entry : std::get<std::vector<ZRFeedEntry>>(value)) {
      plist_t dict = plist_new_dict();
      for (const auto& [name, text] : entry) plist_dict_set_item(dict, name.c_str(), plist_new_string(text.c_str()));
      plist_array_append_item(list, dict);
    }
    // The array, with every dictionary appended to it, now belongs to root and is freed along with
    // it.
    plist_dict_set_item(root.get(), key.c_str(), list);
  }
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root.get(), &xml, &length);
  std::string bytes = xml ? std::string(xml, length) : std::string();
  // plist_to_xml hands back a buffer allocated with malloc; it is freed here once its length bytes
  // have been copied.
  free(xml);
  return bytes;
}

std::optional<ZRFeed> feedFromPropertyList(const std::string& bytes) {
  zrplatform::PropertyListTree root = zrplatform::parsePropertyListTree(bytes);
  if (!root) return std::nullopt;
  ZRFeed feed;
  const bool ok = zrplatform::forEachDictionaryMember(root.get(), [&](const std::string& key, plist_t value) {
    if (plist_get_node_type(value) == PLIST_STRING) {
      auto text = zrplatform::propertyListText(value);
      if (!text) return false;
      feed[key] = std::move(*text);
      return true;
    }
    if (plist_get_node_type(value) != PLIST_ARRAY) return false;
    std::vector<ZRFeedEntry> entries;
    const bool read = zrplatform::forEachArrayItem(value, [&](void* item) {
      auto entry = entryFrom(static_cast<plist_t>(item));
      if (entry) entries.push_back(std::move(*entry));
      // Returning false on the first entry that is not all texts stops the walk and fails the
      // whole feed.
      return entry.has_value();
    });
    if (!read) return false;
    feed[key] = std::move(entries);
    return true;
  });
  if (!ok) return std::nullopt;
  return feed;
}

}  // namespace zrcrosspromo
