/*
 * Replaces a file whole: it writes a mkstemp file beside the target, fsyncs it, then renames it
 * over the target. Any failure removes that file and leaves the target as it was.
 */
#include "ZRReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zrplatform {

namespace {

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

bool replaceFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::error_code ec;
  // Errors here are ignored; a missing folder then makes mkstemp fail with its own reason.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return fail(error, "cannot create a file beside " + path + ": " + strerror(errno));
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    // An interrupted write is retried; a zero or failed write ends the loop, leaving the write
    // incomplete.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const bool complete = written == bytes.size() && fsync(fd) == 0;
  // Saved before close, which may change errno.
  const int savedErrno = errno;
  close(fd);
  if (!complete || rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = strerror(complete ? errno : savedErrno);
    unlink(temporary.c_str());
    return fail(error, "cannot write " + path + ": " + reason);
  }
  return true;
}

}  // namespace zrplatform
