#include "ZRZestrelNetworkCache.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ZRFileAside.h"
#include "ZRLog.h"
#include "ZRTelemetryCrypto.h"

namespace zrcrosspromo {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxExtensionLength = 5;

// The extension of the address's path (before any query or fragment), lower case, or "" when it has none that
// is short and made of letters and digits.
std::string extensionOf(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  if (extension.empty() || extension.size() > kMaxExtensionLength) return "";
  for (char& c : extension) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return "";
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return "." + extension;
}

}  // namespace

ZRZestrelNetworkCache::ZRZestrelNetworkCache(const std::string& cachesDirectory)
    : m_directory(cachesDirectory + "/" + kFolderName) {}

std::string ZRZestrelNetworkCache::iconPath(const std::string& iconURL) const {
  return m_directory + "/" + zrtelemetry::ZRCrypto::createDigestStringForString(iconURL) + extensionOf(iconURL);
}

bool ZRZestrelNetworkCache::writeAtomically(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".partial";
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    written = out && out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush();
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

bool ZRZestrelNetworkCache::saveFeed(const ZRFeed& feed) const {
  std::error_code error;
  fs::create_directories(m_directory, error);
  return writeAtomically(m_directory + "/" + kFeedFileName, feedToPropertyList(feed));
}

std::optional<ZRFeed> ZRZestrelNetworkCache::restoreFeed() const {
  const std::string path = m_directory + "/" + kFeedFileName;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  auto feed = feedFromPropertyList(bytes.str());
  if (feed) return feed;
  // Set aside, so that the file that could not be read stays for a look and the next feed is saved in its place.
  std::string error;
  auto aside = zrplatform::setFileAside(path, ".corrupt", &error);
  LOGE("ZRZestrelNetwork", "the cached feed %s cannot be read: %s%s", path.c_str(), aside ? "moved to " : "",
       aside ? aside->c_str() : error.c_str());
  return std::nullopt;
}

}  // namespace zrcrosspromo
