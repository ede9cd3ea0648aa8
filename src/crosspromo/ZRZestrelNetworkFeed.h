// The cross-promotion feed as the client keeps it: a dictionary whose values are texts or lists of dictionaries
// of texts (the games), and its copy in the cache folder, a property list.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zrcrosspromo {

using ZRFeedEntry = std::map<std::string, std::string>;
using ZRFeedValue = std::variant<std::string, std::vector<ZRFeedEntry>>;
using ZRFeed = std::map<std::string, ZRFeedValue>;

// The text under `key`, if it is one.
std::optional<std::string> feedText(const ZRFeed& feed, const std::string& key);
// The list under `key`; empty when there is none.
const std::vector<ZRFeedEntry>& feedEntries(const ZRFeed& feed, const std::string& key);
// The text under `key` read as a number; 0 when missing or not a number.
double feedNumber(const ZRFeed& feed, const std::string& key);

// The feed as an XML property list, and back; nothing when the bytes are no such list.
std::string feedToPropertyList(const ZRFeed& feed);
std::optional<ZRFeed> feedFromPropertyList(const std::string& bytes);

}  // namespace zrcrosspromo
