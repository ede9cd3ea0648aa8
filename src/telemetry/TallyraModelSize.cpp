#include "TallyraModelSize.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <set>

#include "ZRBundle.h"

namespace zrtelemetry {

std::optional<std::string> modelSizeText(uint64_t totalBytes) {
  const uint64_t gibibytes = totalBytes >> 30;
  for (uint64_t size = 1; size <= 256; size *= 2)
    if (size > gibibytes) return std::to_string(size) + "GB";
  return std::nullopt;
}

std::optional<uint64_t> fileSystemsTotalBytes(const std::vector<std::string>& paths) {
  // One disk holds both folders on most Linux machines: adding it twice would double the class.
  std::set<dev_t> counted;
  uint64_t total = 0;
  for (const std::string& path : paths) {
    struct stat info {};
    struct statvfs fs {};
    if (stat(path.c_str(), &info) != 0 || statvfs(path.c_str(), &fs) != 0) return std::nullopt;
    if (counted.insert(info.st_dev).second) total += static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
  }
  return total;
}

namespace {

// The documents folder is made on first save: until then its nearest existing parent is on the same file system.
std::string nearestExisting(std::filesystem::path path) {
  std::error_code error;
  while (!std::filesystem::exists(path, error) && path.has_parent_path() && path.parent_path() != path)
    path = path.parent_path();
  return path.string();
}

}  // namespace

std::optional<std::string> modelSizeString() {
  const auto total = fileSystemsTotalBytes(
      {nearestExisting(zrplatform::documentsDirectory(zrplatform::mainBundleIdentifier())),
       nearestExisting("/usr/share/applications")});
  if (!total) return std::nullopt;
  return modelSizeText(*total);
}

}  // namespace zrtelemetry
