/*
 * Reads table files whole and replaces them by writing a temporary file beside the target and
 * renaming it over the target. Saves are refused inside the main bundle's folder. Both sides of
 * that check are made absolute and link-free where possible, then compared component by component.
 * tableFileInDirectory keeps script-given names from leaving their folder, and
 * replaceCharactersXmlForbids cleans UTF-8 text before it goes into an XML file.
 */
#include "TableFileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "ZRBundle.h"
#include "ZREngine.h"
#include "ZRLog.h"

namespace fs = std::filesystem;

namespace zr::tables {

namespace {

constexpr const char* kTag = "ZRTable";
// The bytes written in place of each forbidden character or sequence.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};

// Closes the descriptor on every return path; code that closes it itself sets fd to −1 so it is
// not closed twice.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

bool writeAll(int fd, std::string_view bytes) {
  // Repeats write until every byte is out, since write may take only part; a call interrupted by a
  // signal is retried, and any other zero or negative result fails the whole write.
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Whether `inner` is `outer` or lies below it, comparing whole path components.
bool contains(const fs::path& outer, const fs::path& inner) {
  auto [outerEnd, innerAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  // Inside when outer matched in full, or stopped only at the empty last component a trailing
  // separator leaves: "/game/" against "/game/x" stops at "" versus "x" and still counts.
  return outerEnd == outer.end() || (std::next(outerEnd) == outer.end() && outerEnd->empty());
}

// The absolute form with symbolic links and dot components resolved as far as the path exists.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  // Falls back to lexical normalisation when the absolute or canonical form cannot be made, so the
  // check still compares tidied paths.
  if (error) return path.lexically_normal();
  fs::path canonical = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

}  // namespace

std::optional<std::string> readFileBytes(const char* path) {
  std::unique_ptr<FILE, FileCloser> file(zr_fopen(path, "rb"));
  if (!file) return std::nullopt;
  // A regular file is read straight into storage of its size, then on in pieces in case it has grown meanwhile.
  std::string bytes;
  struct stat status {};
  if (fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    bytes.resize(static_cast<size_t>(status.st_size));
    // Shrinks to what fread delivered when the file is shorter than its reported size.
    bytes.resize(fread(bytes.data(), 1, bytes.size(), file.get()));
  }
  char buffer[1 << 16];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  // A read error, even after part of the file arrived, yields nothing rather than a partial text.
  if (ferror(file.get())) return std::nullopt;
  return bytes;
}

bool isInsideResourceFolder(const std::string& path) {
  const std::string& bundle = zrplatform::mainBundlePath();
  if (bundle.empty()) return false;
  return contains(resolved(bundle), resolved(path));
}

bool writeFileReplacing(const char* path, std::string_view bytes) {
  if (!path || !*path) {
    LOGE(kTag, "cannot save a table without a file path");
    return false;
  }
  if (isInsideResourceFolder(path)) {
    LOGE(kTag, "refusing to write %s: it is inside the game's resource folder", path);
    return false;
  }
  std::string temporary = std::string(path) + ".tmp";
  // O_TRUNC clears a .tmp left by an earlier failed save; O_NOFOLLOW refuses to write through a
  // symbolic link at that name.
  Descriptor out{open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666)};
  bool saved = out.fd >= 0 && writeAll(out.fd, bytes) && fsync(out.fd) == 0;
  if (out.fd >= 0) {
    // close runs before the test of saved, so the descriptor is closed even after a failed write;
    // a failing close, which can report delayed write errors, also fails the save.
    saved = close(out.fd) == 0 && saved;
    out.fd = -1;
  }
  saved = saved && rename(temporary.c_str(), path) == 0;
  if (!saved) {
    LOGE(kTag, "cannot save %s: %s", path, strerror(errno));
    // The temporary goes on every failure; the target changes only through a successful rename.
    unlink(temporary.c_str());
  }
  return saved;
}

std::optional<std::string> tableFileInDirectory(std::string_view directory, std::string_view name) {
  std::string joined = std::string(directory).append(name).append(".xml");
  // Only a directory ending in '/' and a name without NUL qualify; the normalised join must then
  // stay below the directory: "tables/" + "../x" normalises to "x.xml", relative "../x.xml",
  // refused.
  bool inside = !directory.empty() && directory.back() == '/' && name.find('\0') == std::string_view::npos;
  if (inside) {
    fs::path relative = fs::path(joined).lexically_normal().lexically_relative(fs::path(std::string(directory)));
    inside = !relative.empty() && *relative.begin() != "..";
  }
  if (!inside) {
    LOGE("tableHelper", "refusing the table name %.*s: it leaves the tables folder", static_cast<int>(name.size()),
         name.data());
    return std::nullopt;
  }
  return joined;
}

void replaceCharactersXmlForbids(std::string& text) {
  std::string clean;
  size_t copied = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    // Controls below 0x20 other than tab, line feed and carriage return are one byte; the 0xFE
    // mask accepts final bytes 0xBE and 0xBF, the UTF-8 forms of U+FFFE and U+FFFF.
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      length = 1;
    } else if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      length = 3;
    } else {
      continue;
    }
    // Copies the untouched run since the last replacement, then the replacement: for "a", 0x01,
    // "b" this gives "a" plus the replacement, and copied becomes 2.
    clean.append(text, copied, i - copied).append(kReplacement);
    copied = i + length;
    i += length - 1;
  }
  // copied stays 0 only when nothing was replaced, since each replacement moves it past at least
  // one byte; the text is then kept as it is, with no copy.
  if (copied == 0) return;
  clean.append(text, copied, std::string::npos);
  text.swap(clean);
}

}  // namespace zr::tables
