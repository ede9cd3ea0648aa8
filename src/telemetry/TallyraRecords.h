// The metrics records: one JSON object each, written without white space, members in a fixed order. Every text
// value passes through escapeString, so no record can make a batch unreadable.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zrtelemetry {

// Attributes keep the order in which they were given.
using Attributes = std::vector<std::pair<std::string, std::string>>;
// Custom dimensions 0 to 3; an unset one is left out of the records.
using CustomDimensions = std::array<std::optional<std::string>, 4>;

// Backslash, double quote and line feed as \\, \" and \n; every other character below U+0020 as \u00XX; bytes
// that are not UTF-8 as U+FFFD. Ordinary text comes back unchanged.
std::string escapeString(std::string_view text);

// A time as whole seconds since 1970, truncated toward zero.
int64_t wholeSeconds(double seconds);

// The session length member: whole seconds of `now` minus `start`, truncated; present only from 1 to 399,999.
std::optional<int64_t> sessionLength(double start, double now);

// One flow entry, {"e":"name"} or {"s":"name"}, and one screen-list entry, "name".
std::string flowEntry(char type, std::string_view name);
// Drops the oldest entries of flow entries joined by "," until the list holds at most `maxBytes`.
void keepNewestFlowEntries(std::string& list, size_t maxBytes);
std::string screenEntry(std::string_view name);

std::string sessionStartRecord(const std::string& sessionUUID, double start, int64_t sessionNumber,
                               const CustomDimensions& dimensions);
std::string eventRecord(const std::string& uuid, const std::string& applicationKey, const std::string& sessionUUID,
                        const std::string& name, double now, const CustomDimensions& dimensions,
                        const Attributes* attributes, const Attributes* reportAttributes);
// `screens` is the session's screen list: screen entries joined by ",".
std::string closeRecord(const std::string& sessionUUID, const std::string& uuid, double start, double now,
                        const std::string& screens, const CustomDimensions& dimensions);
// The flow lists are flow entries joined by ",".
std::string flowRecord(const std::string& uuid, double start, const std::string& unstagedFlow,
                       const std::string& stagedFlow);
std::string optRecord(const std::string& applicationKey, bool optIn, double now);

// The device facts that an upload header carries, in the order the record lists them.
struct HeaderFacts {
  std::string installId;
  std::string applicationKey;
  std::optional<std::string> appVersion;
  std::string systemIdentifier;  // "du"
  std::string deviceModel;       // "dp"
  std::string osVersion;
  std::string machine;
  std::optional<std::string> userId;
  std::optional<std::string> username;
  std::optional<std::string> releaseId;
  bool liveApp = false;
  std::string macDigest;  // "dwid"
  std::optional<int64_t> freeMemory;
  std::optional<std::string> languageName;
  std::optional<std::string> countryName;
  std::optional<std::string> countryCode;
};

std::string headerRecord(int64_t sequenceNumber, double storeCreated, const std::string& uuid,
                         const HeaderFacts& facts);

}  // namespace zrtelemetry
