/*
 * Does the file-system work around the SQLite store: moving or removing its folder, creating the
 * folder and file with owner-only access, renaming an unreadable store out of the way, and reading
 * the file's creation time. The store is handled as files sharing one path, the database and its
 * -wal, -shm and -journal companions, and creating or setting aside the store goes over each of
 * them. Failures are reported through error codes and return values.
 */
#include "TallyraStoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace zrtelemetry::storefiles {

namespace fs = std::filesystem;

namespace {

// The database file and the companion files SQLite keeps beside it. The empty suffix is the
// database itself.
constexpr const char* kStoreSuffixes[] = {"", "-wal", "-shm", "-journal"};

bool standsThere(const fs::path& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as standing there. An
  // error counts as absent.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

double seconds(const statx_timestamp& time) { return static_cast<double>(time.tv_sec) + time.tv_nsec * 1e-9; }

// The first "<path>.unreadable[-n]" that none of the store's files has.
std::string asideName(const std::string& path) {
  // For example, if "store.db.unreadable-wal" is left from before, n=1 is skipped and
  // "store.db.unreadable-2" is tried next.
  for (int n = 1;; ++n) {
    const std::string name = path + ".unreadable" + (n == 1 ? "" : "-" + std::to_string(n));
    if (std::none_of(std::begin(kStoreSuffixes), std::end(kStoreSuffixes),
                     [&](const char* suffix) { return standsThere(name + suffix); }))
      return name;
  }
}

}  // namespace

bool migrateFolder(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!standsThere(from)) return false;
  if (standsThere(to)) return true;
  fs::create_directories(fs::path(to).parent_path(), ec);
  fs::rename(from, to, ec);
  // A rename that succeeded returns false. So does any failure other than a cross-device move,
  // which leaves from in place.
  if (!ec || ec.value() != EXDEV) return false;
  // copy_symlinks copies links as links instead of the files they point to.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    fs::remove_all(to, ec);
    return false;
  }
  fs::remove_all(from, ec);
  return false;
}

void removeFolder(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

void createPrivateFolder(const std::string& path) {
  std::error_code ec;
  if (standsThere(path)) return;
  fs::create_directories(fs::path(path).parent_path(), ec);
  // Parents get default modes, and only the last folder is made with 0700.
  mkdir(path.c_str(), 0700);
}

void createPrivateStore(const std::string& path) {
  // O_EXCL leaves an existing store untouched, and O_NOFOLLOW refuses a link at the path.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) close(fd);
  for (const char* suffix : kStoreSuffixes) {
    const std::string file = path + suffix;
    struct stat info {};
    // Only regular files owned by the effective user that have any group or other bit are changed.
    // The owner bits are kept, so 0644 becomes 0600.
    if (lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        (info.st_mode & 077))
      chmod(file.c_str(), info.st_mode & 0700);
  }
}

bool standsThereAsNoFile(const std::string& path) {
  std::error_code ec;
  const auto type = fs::symlink_status(path, ec).type();
  // A symbolic link counts as something other than a regular file. An error counts as nothing
  // there.
  return !ec && type != fs::file_type::not_found && type != fs::file_type::regular;
}

bool setAside(const std::string& path) {
  const std::string aside = asideName(path);
  bool moved = false;
  for (const char* suffix : kStoreSuffixes) {
    if (!standsThere(path + suffix)) continue;
    std::error_code ec;
    fs::rename(path + suffix, aside + suffix, ec);
    // The result is true only when the database file itself moved. Companions moved alone do not
    // count.
    moved = moved || (!ec && !*suffix);
  }
  return moved;
}

double creationTime(const std::string& path) {
  struct statx info {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME | STATX_CTIME, &info) != 0) return 0;
  // Fields the file system did not fill are left out of stx_mask, so the birth time is used only
  // when it is reported.
  if (info.stx_mask & STATX_BTIME) return seconds(info.stx_btime);
  return std::min(seconds(info.stx_mtime), seconds(info.stx_ctime));
}

}  // namespace zrtelemetry::storefiles
