#include "ZRUserDefaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ZRBundle.h"

namespace zrplatform {

namespace {

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Writes `bytes` to a new file beside `path`, flushes it to the disk and renames it over `path`.
bool replaceFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return fail(error, "cannot create a file beside " + path + ": " + strerror(errno));
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const bool complete = written == bytes.size() && fsync(fd) == 0;
  const int savedErrno = errno;
  close(fd);
  if (!complete || rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = strerror(complete ? errno : savedErrno);
    unlink(temporary.c_str());
    return fail(error, "cannot write " + path + ": " + reason);
  }
  return true;
}

}  // namespace

UserDefaults::UserDefaults(std::string path) : m_path(std::move(path)) {
  std::error_code ec;
  if (!std::filesystem::exists(m_path, ec)) return;
  std::string error;
  m_values = PropertyList::load(m_path, &error);
  if (!m_values.valid()) fprintf(stderr, "user defaults: %s; starting empty\n", error.c_str());
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  return m_values.string(key);
}

std::optional<int64_t> UserDefaults::integer(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  return m_values.integer(key);
}

std::optional<bool> UserDefaults::boolean(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  return m_values.boolean(key);
}

std::optional<double> UserDefaults::real(const std::string& key) const {
  std::lock_guard lock(m_mutex);
  return m_values.real(key);
}

template <typename Value, typename Read, typename Write>
void UserDefaults::change(const std::string& key, const Value& value, Read read, Write write) {
  std::lock_guard lock(m_mutex);
  if ((m_values.*read)(key) == value) return;
  (m_values.*write)(key, value);
  m_unwritten = true;
  std::string error;
  if (!writeFile(&error)) fprintf(stderr, "user defaults: %s\n", error.c_str());
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
  change(key, value, &PropertyList::string, &PropertyList::setString);
}

void UserDefaults::setInteger(const std::string& key, int64_t value) {
  change(key, value, &PropertyList::integer, &PropertyList::setInteger);
}

void UserDefaults::setBoolean(const std::string& key, bool value) {
  change(key, value, &PropertyList::boolean, &PropertyList::setBoolean);
}

void UserDefaults::setReal(const std::string& key, double value) {
  change(key, value, &PropertyList::real, &PropertyList::setReal);
}

void UserDefaults::remove(const std::string& key) {
  std::lock_guard lock(m_mutex);
  if (!m_values.contains(key)) return;
  m_values.remove(key);
  m_unwritten = true;
  std::string error;
  if (!writeFile(&error)) fprintf(stderr, "user defaults: %s\n", error.c_str());
}

bool UserDefaults::synchronize(std::string* error) {
  std::lock_guard lock(m_mutex);
  return !m_unwritten || writeFile(error);
}

bool UserDefaults::writeFile(std::string* error) {
  if (!replaceFile(m_path, m_values.xml(), error)) return false;
  m_unwritten = false;
  return true;
}

UserDefaults& standardUserDefaults() {
  static UserDefaults& defaults =
      *new UserDefaults(preferencesDirectory() + "/" + mainBundleIdentifier() + "/defaults.plist");
  return defaults;
}

}  // namespace zrplatform
