// Binary property lists assembled object by object, for the harnesses and the tests: texts in UTF-16 or ASCII
// (zero units included, as a file may hold them), booleans, dates, arrays and dictionaries. Header only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zrfuzz {

class BinaryPropertyList {
 public:
  using Ref = uint16_t;  // every reference is two bytes wide: up to 65,536 objects

  Ref utf16(const std::u16string& text) {
    std::string object = marker(0x60, text.size());
    for (char16_t unit : text) object += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xff)};
    return add(std::move(object));
  }
  Ref ascii(const std::string& text) { return add(marker(0x50, text.size()) + text); }
  Ref boolean(bool value) { return add(std::string(1, value ? '\x09' : '\x08')); }
  // Seconds from 2001-01-01.
  Ref date(double seconds) {
    uint64_t bits = 0;
    memcpy(&bits, &seconds, sizeof bits);
    return add("\x33" + bigEndian(bits, 8));
  }
  Ref array(const std::vector<Ref>& items) {
    std::string object = marker(0xa0, items.size());
    for (Ref item : items) object += bigEndian(item, 2);
    return add(std::move(object));
  }
  Ref dictionary(const std::vector<std::pair<Ref, Ref>>& members) {
    std::string object = marker(0xd0, members.size());
    for (const auto& member : members) object += bigEndian(member.first, 2);
    for (const auto& member : members) object += bigEndian(member.second, 2);
    return add(std::move(object));
  }

  // The file, with `root` at its top.
  std::string bytes(Ref root) const {
    std::string file = "bplist00";
    std::vector<uint64_t> offsets;
    for (const auto& object : m_objects) {
      offsets.push_back(file.size());
      file += object;
    }
    const uint64_t table = file.size();
    for (uint64_t offset : offsets) file += bigEndian(offset, 4);
    file += std::string(6, '\0') + '\x04' + '\x02' + bigEndian(offsets.size(), 8) + bigEndian(root, 8) +
            bigEndian(table, 8);
    return file;
  }

 private:
  static std::string bigEndian(uint64_t value, int width) {
    std::string bytes;
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xff);
    return bytes;
  }
  // A marker with its count: in the low four bits, or in a two-byte integer after it.
  static std::string marker(uint8_t kind, size_t count) {
    if (count < 15) return std::string(1, static_cast<char>(kind | count));
    return std::string{static_cast<char>(kind | 0x0f), '\x11'} + bigEndian(count, 2);
  }
  Ref add(std::string object) {
    m_objects.push_back(std::move(object));
    return static_cast<Ref>(m_objects.size() - 1);
  }

  std::vector<std::string> m_objects;
};

}  // namespace zrfuzz
