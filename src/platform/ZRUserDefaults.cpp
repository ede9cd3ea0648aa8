/*
 * Keeps user settings as a property list in memory, loaded once from its file, and writes the
 * whole list back through replaceFile after each change that alters a value. One mutex guards
 * every read, change and synchronize. A file that was unreadable, or that lost values which could
 * not be written back, gets a suffix and is set aside before the first write, so its content
 * survives. m_unwritten marks a change not yet on disk, which synchronize writes again.
 */
#include "ZRUserDefaults.h"

#include <cstdio>
#include <filesystem>

#include "ZRBundle.h"
#include "ZRFileAside.h"
#include "ZRFileReplace.h"

namespace zrplatform {

UserDefaults::UserDefaults(std::string path) : m_path(std::move(path)) {
  std::error_code ec;
  // No file yet: the values start empty and nothing is set aside.
  if (!std::filesystem::exists(m_path, ec)) return;
  std::string error;
  m_values = PropertyList::load(m_path, &error);
  if (!m_values.valid()) {
    readAsUnreadable(error);
    return;
  }
  const std::vector<std::string> removed = m_values.removeUnwritable();
  for (const auto& key : removed) {
    // Every removed key sets the same suffix, so the full file is kept as ".original" before the
    // smaller one replaces it.
    m_asideSuffix = ".original";
    fprintf(stderr, "user defaults: the value of \"%s\" in %s cannot be written back as it is; left out\n", key.c_str(),
            m_path.c_str());
  }
  // The check holds a tree to the size of its file, and the file written without the values left out is smaller:
  // it must pass the check again, or the next launch would lose it all.
  if (!removed.empty() && !PropertyList::parse(m_values.xml(), &error).valid())
    readAsUnreadable(m_path + ", written back without those values, would be refused: " + error);
}

// The values are cleared, so every lookup answers nothing until something is set.
void UserDefaults::readAsUnreadable(const std::string& why) {
  m_values = PropertyList();
  m_unreadable = true;
  m_asideSuffix = ".unreadable";
  fprintf(stderr, "user defaults: %s; starting empty, the file is set aside at the first change\n", why.c_str());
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
  // The read gives an optional, so a missing key never compares equal and is always written.
  // setInteger("x", 5) when x already holds 5 writes nothing.
  if ((m_values.*read)(key) == value) return;
  (m_values.*write)(key, value);
  // This is set before the write, so a failed write leaves the change for synchronize to write
  // again.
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
  // With nothing pending, this returns true without touching the disk.
  return !m_unwritten || writeFile(error);
}

bool UserDefaults::writeFile(std::string* error) {
  if (!m_asideSuffix.empty()) {
    std::string reason;
    auto aside = setFileAside(m_path, m_asideSuffix, &reason);
    std::error_code ec;
    // The write is refused only while the file to keep still exists; if it is already gone, the
    // write goes ahead.
    if (!aside && std::filesystem::exists(m_path, ec)) {
      if (error) *error = reason + "; the change is not written, so as not to overwrite it";
      return false;
    }
    if (aside) fprintf(stderr, "user defaults: %s was set aside as %s\n", m_path.c_str(), aside->c_str());
    // The suffix is cleared only once the file is set aside or gone, so a failed attempt is tried
    // again at the next write.
    m_asideSuffix.clear();
  }
  if (!replaceFile(m_path, m_values.xml(), error)) return false;
  m_unwritten = false;
  return true;
}

UserDefaults& standardUserDefaults() {
  // Allocated and never deleted, so it is never destroyed at exit and stays usable from other
  // static destructors.
  static UserDefaults& defaults =
      *new UserDefaults(preferencesDirectory() + "/" + mainBundleIdentifier() + "/defaults.plist");
  return defaults;
}

}  // namespace zrplatform
