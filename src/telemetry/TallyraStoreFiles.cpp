#include "TallyraStoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace zrtelemetry::storefiles {

namespace fs = std::filesystem;

namespace {

bool standsThere(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

double seconds(const statx_timestamp& time) { return static_cast<double>(time.tv_sec) + time.tv_nsec * 1e-9; }

}  // namespace

void migrateFolder(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!standsThere(from)) return;
  if (standsThere(to)) {
    fs::remove_all(from, ec);
    return;
  }
  fs::create_directories(fs::path(to).parent_path(), ec);
  fs::rename(from, to, ec);
  if (!ec) return;
  if (ec.value() != EXDEV) {
    fs::remove_all(from, ec);
    return;
  }
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    fs::remove_all(to, ec);
    return;
  }
  fs::remove_all(from, ec);
}

void removeStore(const std::string& path) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove_all(path + suffix, ec);
}

double creationTime(const std::string& path) {
  struct statx info {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME | STATX_CTIME, &info) != 0) return 0;
  if (info.stx_mask & STATX_BTIME) return seconds(info.stx_btime);
  return std::min(seconds(info.stx_mtime), seconds(info.stx_ctime));
}

}  // namespace zrtelemetry::storefiles
