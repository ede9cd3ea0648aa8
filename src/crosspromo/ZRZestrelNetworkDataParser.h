// Decodes the cross-promotion server's JSON answer into a feed, event by event, flattening as it goes: every
// number and text becomes a text (a number keeps its characters as written), true, false and null are left out,
// a member whose value is an array becomes a list that gets a new dictionary for every object starting inside
// it (the scalars of those objects go into the newest one), and the members of every other object go into the
// outer dictionary. Comments are allowed; texts must be valid UTF-8. A feed lists a few dozen games, so the
// decoder refuses a body over kMaxFeedBytes or nested deeper than kMaxDepth, and keeps a list's first
// kMaxListEntries dictionaries only; each event costs the same whatever the depth.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "ZRZestrelNetworkFeed.h"

namespace zrcrosspromo {

class ZRZestrelNetworkDataParser {
 public:
  static constexpr size_t kMaxFeedBytes = 256 << 10;
  static constexpr size_t kMaxDepth = 32;
  static constexpr size_t kMaxListEntries = 64;

  // The feed, or nothing for malformed JSON, an empty member name, or a scalar or array that has no member name
  // (a top-level array, an array of plain values). Logs "ad data parse success!" or "ad data parse failed".
  std::optional<ZRFeed> decodeResponse(const std::string& body) const;
};

}  // namespace zrcrosspromo
