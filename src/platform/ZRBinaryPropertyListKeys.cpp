#include "ZRBinaryPropertyListKeys.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace zrplatform {

namespace {

constexpr size_t kTrailerBytes = 32;

class BinaryList {
 public:
  explicit BinaryList(const std::string& bytes) : m_bytes(bytes) {}

  bool check() {
    if (m_bytes.size() < 8 + kTrailerBytes) return false;
    const size_t trailer = m_bytes.size() - kTrailerBytes;
    m_offsetWidth = byte(trailer + 6);
    m_refWidth = byte(trailer + 7);
    auto count = number(trailer + 8, 8);
    auto table = number(trailer + 24, 8);
    if (m_offsetWidth < 1 || m_offsetWidth > 8 || m_refWidth < 1 || m_refWidth > 8 || !count || !table) return false;
    if (*table > trailer || *count > (trailer - *table) / m_offsetWidth) return false;
    m_table = static_cast<size_t>(*table);
    m_objectCount = static_cast<size_t>(*count);
    m_keyChecked.assign(m_objectCount, false);
    for (size_t i = 0; i < m_objectCount; ++i)
      if (!checkDictionary(i)) return false;
    return true;
  }

 private:
  uint8_t byte(size_t at) const { return static_cast<uint8_t>(m_bytes[at]); }

  // A big-endian number of `width` bytes at `at`, when the bytes are there.
  std::optional<uint64_t> number(size_t at, size_t width) const {
    if (at > m_bytes.size() || width > m_bytes.size() - at) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | byte(at + i);
    return value;
  }

  std::optional<size_t> objectOffset(size_t index) const {
    auto offset = number(m_table + index * m_offsetWidth, m_offsetWidth);
    if (!offset || *offset >= m_bytes.size()) return std::nullopt;
    return static_cast<size_t>(*offset);
  }

  // The count an object's marker at `at` gives (in its low four bits, or in the integer after it when they are
  // all set), and where its contents begin.
  bool countOf(size_t at, uint64_t* count, size_t* contents) const {
    *count = byte(at) & 0x0f;
    *contents = at + 1;
    if (*count != 0x0f) return true;
    if (*contents >= m_bytes.size() || (byte(*contents) & 0xf0) != 0x10) return false;
    const size_t width = size_t{1} << (byte(*contents) & 0x0f);
    auto value = width <= 8 ? number(*contents + 1, width) : std::nullopt;
    if (!value) return false;
    *count = *value;
    *contents += 1 + width;
    return true;
  }

  bool checkDictionary(size_t index) {
    auto at = objectOffset(index);
    if (!at) return false;
    if ((byte(*at) & 0xf0) != 0xd0) return true;
    uint64_t count = 0;
    size_t refs = 0;
    if (!countOf(*at, &count, &refs) || count > (m_bytes.size() - refs) / m_refWidth) return false;
    for (uint64_t i = 0; i < count; ++i) {
      auto key = number(refs + i * m_refWidth, m_refWidth);
      if (!key || *key >= m_objectCount) return false;
      if (m_keyChecked[*key]) continue;
      if (!checkKey(static_cast<size_t>(*key))) return false;
      m_keyChecked[*key] = true;
    }
    return true;
  }

  // A key that is a text (ASCII or UTF-16) holds no zero byte or unit; libplist refuses keys of other kinds.
  bool checkKey(size_t index) const {
    auto at = objectOffset(index);
    if (!at) return false;
    const uint8_t kind = byte(*at) & 0xf0;
    if (kind != 0x50 && kind != 0x60) return true;
    uint64_t count = 0;
    size_t text = 0;
    if (!countOf(*at, &count, &text)) return false;
    const uint64_t unit = kind == 0x50 ? 1 : 2;
    if (text > m_bytes.size() || count > (m_bytes.size() - text) / unit) return false;
    const char* begin = m_bytes.data() + text;
    if (unit == 1) return memchr(begin, 0, static_cast<size_t>(count)) == nullptr;
    for (uint64_t i = 0; i < count; ++i)
      if (begin[2 * i] == 0 && begin[2 * i + 1] == 0) return false;
    return true;
  }

  const std::string& m_bytes;
  size_t m_offsetWidth = 0;
  size_t m_refWidth = 0;
  size_t m_table = 0;
  size_t m_objectCount = 0;
  std::vector<bool> m_keyChecked;
};

}  // namespace

bool binaryPropertyListKeysAreSafe(const std::string& bytes) {
  if (bytes.compare(0, 6, "bplist") != 0) return true;
  return BinaryList(bytes).check();
}

}  // namespace zrplatform
