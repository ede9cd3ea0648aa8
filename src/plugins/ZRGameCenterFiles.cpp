/*
 * Reads and writes the plug-in's two property-list files with libplist. The readers parse bytes
 * into a tree and walk it through readPendingDict and readArray. These accept a file only when
 * every entry of every player passes. The writer runs the same checks before keeping other
 * players' entries, and moves a malformed file aside rather than overwrite it. The descriptions
 * reader rejects the file for an item of the wrong shape, but only skips empty or repeated
 * identifiers.
 */
#include "ZRGameCenterFiles.h"

#include "ZRPropertyList.h"

#include <plist/plist.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "ZRLog.h"
#include "ZRFileAside.h"
#include "ZRFileReplace.h"

namespace zrplugins {

namespace {

constexpr const char* kTag = "ZRGameCenter";

using PlistPtr = zrplatform::PropertyListTree;

PlistPtr parsePlist(const std::string& bytes) { return zrplatform::parsePropertyListTree(bytes); }

std::optional<std::string> readFile(const std::string& path) {
  // Opened at the end so tellg gives the size before anything is read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // Longer than the player writes: read as a file that is not well formed.
  if (in.tellg() > static_cast<std::streamoff>(kMaxPendingFileBytes)) return std::string();
  // Back to the start, since opening with ate left the position at the end.
  in.seekg(0);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A dictionary's string item, or nothing when it is missing, of another type or holds a zero byte.
std::optional<std::string> stringItem(plist_t dict, const char* key) {
  plist_t item = plist_dict_get_item(dict, key);
  if (!item || plist_get_node_type(item) != PLIST_STRING) return std::nullopt;
  return zrplatform::propertyListText(item);
}

// Exactly `size` items: any extra key makes the entry malformed.
bool isDictOfSize(plist_t node, uint32_t size) {
  return node && plist_get_node_type(node) == PLIST_DICT && plist_dict_get_size(node) == size;
}

std::optional<ZRGameScore> readScore(plist_t node) {
  if (!isDictOfSize(node, 2)) return std::nullopt;
  std::optional<std::string> category = stringItem(node, "category");
  plist_t value = plist_dict_get_item(node, "value");
  if (!category || !value || plist_get_node_type(value) != PLIST_UINT) return std::nullopt;
  uint64_t bits = 0;
  // The node holds 64 unsigned bits, and the cast restores the sign: a stored 18446744073709551611
  // reads back as -5.
  plist_get_uint_val(value, &bits);
  return ZRGameScore{*category, static_cast<int64_t>(bits)};  // negative values are kept in two's complement
}

std::optional<ZRGameAchievement> readAchievement(plist_t node) {
  if (!isDictOfSize(node, 2)) return std::nullopt;
  std::optional<std::string> identifier = stringItem(node, "identifier");
  plist_t percent = plist_dict_get_item(node, "percent");
  if (!identifier || !percent || plist_get_node_type(percent) != PLIST_REAL) return std::nullopt;
  double value = 0.0;
  plist_get_real_val(percent, &value);
  // A NaN or infinite percent rejects the entry, and with it the file; any finite value, even one
  // below 0 or above 100, is kept.
  if (!std::isfinite(value)) return std::nullopt;
  return ZRGameAchievement{*identifier, value};
}

template <class T>
bool readArray(plist_t array, std::optional<T> (*readItem)(plist_t), std::vector<T>* out) {
  // The size is checked before any item is read, so an array of 1001 entries fails at once.
  if (plist_get_node_type(array) != PLIST_ARRAY || plist_array_get_size(array) > kMaxPendingReports) return false;
  // An item that fails its check returns false to the walk; items are collected only when out is
  // given, so the same walk can serve as a plain check.
  return zrplatform::forEachArrayItem(array, [&](void* node) {
    std::optional<T> item = readItem(static_cast<plist_t>(node));
    if (item && out) out->push_back(std::move(*item));
    return item.has_value();
  });
}

bool endsWith(const std::string& text, const std::string& end) {
  // True when text ends with end: "p1:Scores" ends with ":Scores", and so does ":Scores" alone.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Checks every entry of the file (every player's), filling `reports` (when given) with the player's own.
bool readPendingDict(plist_t root, const std::string& playerID, ZRPendingReports* reports) {
  // A tree that failed to parse is null here and fails this check.
  if (!root || plist_get_node_type(root) != PLIST_DICT) return false;
  // Other players' keys with the same endings are still checked but not collected.
  const std::string scoresKey = playerID + ":Scores", achievementsKey = playerID + ":Cheese";
  return zrplatform::forEachDictionaryMember(root, [&](const std::string& key, plist_t value) {
    if (endsWith(key, ":Scores"))
      return readArray<ZRGameScore>(value, readScore, reports && key == scoresKey ? &reports->scores : nullptr);
    if (endsWith(key, ":Cheese"))
      return readArray<ZRGameAchievement>(value, readAchievement,
                                          reports && key == achievementsKey ? &reports->achievements : nullptr);
    // A key with neither ending makes the whole file malformed.
    return false;
  });
}

PlistPtr scoresArray(const std::vector<ZRGameScore>& scores) {
  PlistPtr array(plist_new_array());
  for (const ZRGameScore& score : scores) {
    plist_t item = plist_new_dict();
    plist_dict_set_item(item, "category", plist_new_string(score.category.c_str()));
    // Written unsigned, the counterpart of readScore's cast back to signed.
    plist_dict_set_item(item, "value", plist_new_uint(static_cast<uint64_t>(score.value)));
    plist_array_append_item(array.get(), item);
  }
  return array;
}

PlistPtr achievementsArray(const std::vector<ZRGameAchievement>& achievements) {
  PlistPtr array(plist_new_array());
  for (const ZRGameAchievement& achievement : achievements) {
    plist_t item = plist_new_dict();
    plist_dict_set_item(item, "identifier", plist_new_string(achievement.identifier.c_str()));
    plist_dict_set_item(item, "percent", plist_new_real(achievement.percentComplete));
    plist_array_append_item(array.get(), item);
  }
  return array;
}

void setAside(const std::string& path) {
  std::string error;
  // setFileAside picks the new name; when it fails, its error text takes the place of the name in
  // the log.
  auto aside = zrplatform::setFileAside(path, ".corrupt", &error);
  LOGE(kTag, "the pending reports file %s is not well formed: it counts as empty and %s%s", path.c_str(),
       aside ? "was moved to " : "", aside ? aside->c_str() : error.c_str());
}

}  // namespace

std::optional<ZRPendingReports> parsePendingReports(const std::string& bytes, const std::string& playerID) {
  PlistPtr root = parsePlist(bytes);
  ZRPendingReports reports;
  // A valid file without the player's keys gives two empty lists, not nothing.
  if (!readPendingDict(root.get(), playerID, &reports)) return std::nullopt;
  return reports;
}

ZRPendingReports readPendingReports(const std::string& path, const std::string& playerID) {
  std::optional<std::string> bytes = readFile(path);
  // A missing file is simply empty and is not set aside.
  if (!bytes) return {};
  std::optional<ZRPendingReports> reports = parsePendingReports(*bytes, playerID);
  if (reports) return *reports;
  setAside(path);
  return {};
}

bool writePendingReports(const std::string& path, const std::string& playerID, const ZRPendingReports& reports) {
  std::optional<std::string> bytes = readFile(path);
  // When the file exists, other players' entries are kept only if the whole file passes; with no
  // output given, readPendingDict only checks.
  PlistPtr root = bytes ? parsePlist(*bytes) : nullptr;
  if (bytes && !readPendingDict(root.get(), playerID, nullptr)) {
    setAside(path);
    // A malformed file starts over as an empty dictionary, so none of its entries are written
    // back.
    root.reset();
  }
  if (!root) root.reset(plist_new_dict());
  // Setting an existing key replaces that player's old array; release hands the new array to the
  // dictionary, which then owns it.
  plist_dict_set_item(root.get(), (playerID + ":Scores").c_str(), scoresArray(reports.scores).release());
  plist_dict_set_item(root.get(), (playerID + ":Cheese").c_str(), achievementsArray(reports.achievements).release());
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root.get(), &xml, &length);
  // libplist allocates the text, so it is freed with free once copied; a null result gives an
  // empty text.
  const std::string text(xml ? xml : "", xml ? length : 0);
  free(xml);
  std::string error;
  if (zrplatform::replaceFile(path, text, &error)) return true;
  LOGE(kTag, "the pending reports cannot be saved: %s", error.c_str());
  return false;
}

std::optional<std::vector<ZRAchievementDescription>> parseAchievementDescriptions(const std::string& bytes) {
  PlistPtr root = parsePlist(bytes);
  // The top must be an array; a dictionary or unparsable bytes give nothing.
  if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY) return std::nullopt;
  std::vector<ZRAchievementDescription> descriptions;
  std::set<std::string> seen;
  const bool read = zrplatform::forEachArrayItem(root.get(), [&](void* node) {
    plist_t item = static_cast<plist_t>(node);
    // Each item must be a dictionary with the three string keys; extra keys are allowed here,
    // unlike in pending-report entries.
    if (plist_get_node_type(item) != PLIST_DICT) return false;
    std::optional<std::string> identifier = stringItem(item, "identifier");
    std::optional<std::string> title = stringItem(item, "title");
    std::optional<std::string> achieved = stringItem(item, "achievedDescription");
    if (!identifier || !title || !achieved) return false;
    // Only the first entry with an identifier is kept: for items a, b, a the list holds a and b.
    // An empty identifier passes the checks but is left out.
    if (!identifier->empty() && seen.insert(*identifier).second)
      descriptions.push_back({*identifier, *title, *achieved});
    return true;
  });
  if (!read) return std::nullopt;
  return descriptions;
}

std::optional<std::vector<ZRAchievementDescription>> readAchievementDescriptions(const std::string& path) {
  std::optional<std::string> bytes = readFile(path);
  if (!bytes) return std::nullopt;
  auto descriptions = parseAchievementDescriptions(*bytes);
  // The caller gets nothing in both cases, but only a failed parse is logged; a missing file is
  // silent.
  if (!descriptions) LOGE(kTag, "%s is not a list of achievement descriptions", path.c_str());
  return descriptions;
}

}  // namespace zrplugins
