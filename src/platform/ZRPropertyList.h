// Property-list files (XML or binary), read through libplist: the bundle's Info.plist and the shell's own files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zrplatform {

class PropertyList {
 public:
  PropertyList() = default;
  ~PropertyList();
  PropertyList(PropertyList&& other) noexcept;
  PropertyList& operator=(PropertyList&& other) noexcept;
  PropertyList(const PropertyList&) = delete;
  PropertyList& operator=(const PropertyList&) = delete;

  // Reads a file; an empty list (and a message in *error) when it is missing or not a property list.
  static PropertyList load(const std::string& path, std::string* error = nullptr);
  static PropertyList parse(const std::string& bytes);

  bool valid() const { return m_root != nullptr; }
  // Top-level dictionary values. Numbers read as text and text as numbers where that is exact; a real number reads
  // as an integer truncated toward zero. Nothing when the value is of another kind, a text holds a zero byte, or a
  // number lies outside the 64-bit signed range (or is not a number).
  std::optional<std::string> string(const std::string& key) const;
  std::optional<int64_t> integer(const std::string& key) const;
  std::optional<bool> boolean(const std::string& key) const;

 private:
  void* item(const std::string& key) const;
  void* m_root = nullptr;
};

}  // namespace zrplatform
