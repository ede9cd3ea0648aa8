// User defaults: a small typed key/value store kept as a property-list file. Every change is written to the file
// at once (a new file renamed over the old), so a process killed at any moment keeps whatever was set. Safe to use
// from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "ZRPropertyList.h"

namespace zrplatform {

class UserDefaults {
 public:
  // Reads the file when it exists. A file that is not a property list is reported on standard error and read as
  // empty; it is never overwritten: the first change sets it aside (renamed to "<path>.unreadable", or a free name
  // after it) before writing. Values the file cannot hold again as they are (see PropertyList::removeUnwritable)
  // are left out, and the file is set aside as "<path>.original" before the first change is written; if what is
  // left would then be refused (a list near the limits of ZRPropertyListCheck.h), the file reads as unreadable.
  explicit UserDefaults(std::string path);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  std::optional<std::string> string(const std::string& key) const;
  std::optional<int64_t> integer(const std::string& key) const;
  std::optional<bool> boolean(const std::string& key) const;
  std::optional<double> real(const std::string& key) const;

  void setString(const std::string& key, const std::string& value);
  void setInteger(const std::string& key, int64_t value);
  void setBoolean(const std::string& key, bool value);
  void setReal(const std::string& key, double value);
  void remove(const std::string& key);

  // Writes a change that an earlier write could not; true when the file holds everything set (with the reason in
  // *error when not).
  bool synchronize(std::string* error = nullptr);

  const std::string& path() const { return m_path; }
  // True when the file was there but could not be read: its values, whatever they were, are unknown for the rest
  // of the process.
  bool unreadable() const { return m_unreadable; }

 private:
  // Applies a change unless it changes nothing, then writes the file.
  template <typename Value, typename Read, typename Write>
  void change(const std::string& key, const Value& value, Read read, Write write);
  bool writeFile(std::string* error);  // holding m_mutex
  // Starts empty, the file set aside at the first change.
  void readAsUnreadable(const std::string& why);

  const std::string m_path;
  mutable std::mutex m_mutex;
  PropertyList m_values;
  bool m_unwritten = false;  // a change is not in the file yet
  bool m_unreadable = false;
  std::string m_asideSuffix;  // not empty: the file is set aside under this suffix before it is written
};

// The defaults of the main bundle: $XDG_CONFIG_HOME/zestrel/<bundle id>/defaults.plist. The bundle must be set
// before the first call.
UserDefaults& standardUserDefaults();

}  // namespace zrplatform
