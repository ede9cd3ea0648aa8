#include "ZRFileAside.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zrplatform {

namespace {

// Past this many copies of one file something keeps writing bad files; the last copies are kept, not replaced.
constexpr int kMaxCopies = 1000;

// Renames without replacing an existing file: 0, or the errno (EEXIST when `to` is taken).
int renameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link fails on an existing name just the same.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  return unlink(from.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::optional<std::string> setFileAside(const std::string& path, const std::string& suffix, std::string* error) {
  for (int copy = 1; copy <= kMaxCopies; ++copy) {
    const std::string aside = path + suffix + (copy == 1 ? "" : "." + std::to_string(copy));
    const int failure = renameNoReplace(path, aside);
    if (failure == 0) return aside;
    if (failure != EEXIST) {
      if (error) *error = "cannot rename " + path + ": " + strerror(failure);
      return std::nullopt;
    }
  }
  if (error) *error = "cannot rename " + path + ": " + std::to_string(kMaxCopies) + " copies are set aside already";
  return std::nullopt;
}

}  // namespace zrplatform
