// Binary property lists assembled object by object, for the harnesses and the tests: texts in UTF-16 or ASCII
// (zero units included, as a file may hold them), booleans, integers, reals, dates, UIDs, data, arrays, sets and
// dictionaries, and further names (offset-table entries) for an object already made. References and offsets are
// as narrow as the list allows (one, two or four bytes), as common writers make them. Header only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zrfuzz {

class BinaryPropertyList {
 public:
  using Ref = uint32_t;

  Ref utf16(const std::u16string& text) {
    std::string object = marker(0x60, text.size());
    for (char16_t unit : text) object += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xff)};
    return add(std::move(object));
  }
  Ref ascii(const std::string& text) { return add(marker(0x50, text.size()) + text); }
  Ref data(const std::string& bytes) { return add(marker(0x40, bytes.size()) + bytes); }
  Ref boolean(bool value) { return add(std::string(1, value ? '\x09' : '\x08')); }
  // An integer of 1, 2, 4, 8 or 16 bytes (of sixteen, the value in the last eight).
  Ref integer(uint64_t value, int bytes = 8) {
    const int log2 = bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : bytes == 8 ? 3 : 4;
    return add(std::string(1, static_cast<char>(0x10 | log2)) + std::string(bytes > 8 ? bytes - 8 : 0, '\0') +
               bigEndian(value, bytes > 8 ? 8 : bytes));
  }
  Ref real(double value) {
    uint64_t bits = 0;
    memcpy(&bits, &value, sizeof bits);
    return add("\x23" + bigEndian(bits, 8));
  }
  Ref real32(float value) {
    uint32_t bits = 0;
    memcpy(&bits, &value, sizeof bits);
    return add("\x22" + bigEndian(bits, 4));
  }
  // A UID of four bytes.
  Ref uid(uint32_t value) { return add("\x83" + bigEndian(value, 4)); }
  // Seconds from 2001-01-01.
  Ref date(double seconds) {
    uint64_t bits = 0;
    memcpy(&bits, &seconds, sizeof bits);
    return add("\x33" + bigEndian(bits, 8));
  }
  Ref array(const std::vector<Ref>& items) { return add(marker(0xa0, items.size()), items); }
  // A set, which libplist reads as an array.
  Ref set(const std::vector<Ref>& items) { return add(marker(0xc0, items.size()), items); }
  Ref dictionary(const std::vector<std::pair<Ref, Ref>>& members) {
    std::vector<Ref> references;
    for (const auto& member : members) references.push_back(member.first);
    for (const auto& member : members) references.push_back(member.second);
    return add(marker(0xd0, members.size()), references);
  }
  // Another offset-table entry for `object`: a reference to it reads the same bytes again.
  Ref alias(Ref object) {
    m_objects.push_back({{}, {}, object});
    return static_cast<Ref>(m_objects.size() - 1);
  }
  size_t size() const { return m_objects.size(); }

  // The file, with `root` at its top.
  std::string bytes(Ref root) const {
    const int width = widthOf(m_objects.size() - 1);
    std::string file = "bplist00";
    std::vector<uint64_t> offsets;
    for (const auto& object : m_objects) {
      if (object.aliasOf != kNoAlias) {
        offsets.push_back(offsets[object.aliasOf]);
        continue;
      }
      offsets.push_back(file.size());
      file += object.head;
      for (Ref reference : object.references) file += bigEndian(reference, width);
    }
    const uint64_t table = file.size();
    const int offsetWidth = widthOf(table);
    for (uint64_t offset : offsets) file += bigEndian(offset, offsetWidth);
    file += std::string(6, '\0') + static_cast<char>(offsetWidth) + static_cast<char>(width) +
            bigEndian(offsets.size(), 8) + bigEndian(root, 8) + bigEndian(table, 8);
    return file;
  }

 private:
  static constexpr Ref kNoAlias = UINT32_MAX;

  struct Object {
    std::string head;  // the marker and, for a leaf, its contents
    std::vector<Ref> references;
    Ref aliasOf = kNoAlias;
  };

  static int widthOf(uint64_t largest) { return largest <= 0xff ? 1 : largest <= 0xffff ? 2 : 4; }
  static std::string bigEndian(uint64_t value, int width) {
    std::string bytes;
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xff);
    return bytes;
  }
  // A marker with its count: in the low four bits, or in an integer of two or four bytes after it.
  static std::string marker(uint8_t kind, size_t count) {
    if (count < 15) return std::string(1, static_cast<char>(kind | count));
    if (count < 0x10000) return std::string{static_cast<char>(kind | 0x0f), '\x11'} + bigEndian(count, 2);
    return std::string{static_cast<char>(kind | 0x0f), '\x12'} + bigEndian(count, 4);
  }
  Ref add(std::string head, std::vector<Ref> references = {}) {
    m_objects.push_back({std::move(head), std::move(references)});
    return static_cast<Ref>(m_objects.size() - 1);
  }

  std::vector<Object> m_objects;
};

}  // namespace zrfuzz
