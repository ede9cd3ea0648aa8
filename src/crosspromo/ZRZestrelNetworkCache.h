// The client's cache folder: the last good feed ("ads.json", a property list) and one file per icon, named by
// the SHA-1 of the icon's full address plus its extension, so no two addresses share a file and no part of an
// address chooses a path.
#pragma once

#include <optional>
#include <string>

#include "ZRZestrelNetworkFeed.h"

namespace zrcrosspromo {

class ZRZestrelNetworkCache {
 public:
  static constexpr const char* kFolderName = "ZestrelNetworkCache";
  static constexpr const char* kFeedFileName = "ads.json";

  // The folder inside `cachesDirectory`.
  explicit ZRZestrelNetworkCache(const std::string& cachesDirectory);

  const std::string& directory() const { return m_directory; }
  // The icon file for an icon address: 40 hexadecimal digits, then the address's extension when it has a short
  // one of letters and digits.
  std::string iconPath(const std::string& iconURL) const;

  // Writes the feed (creating the folder); false when it cannot be written.
  bool saveFeed(const ZRFeed& feed) const;
  // The cached feed, when there is one that reads.
  std::optional<ZRFeed> restoreFeed() const;

  // Writes `bytes` to `path` through a temporary file renamed over it; false on failure (nothing left behind).
  static bool writeAtomically(const std::string& path, const std::string& bytes);

 private:
  std::string m_directory;
};

}  // namespace zrcrosspromo
