#include "ZRBinaryPropertyListKeys.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace zrplatform {

namespace {

constexpr size_t kTrailerBytes = 32;
// Far more than any list the player reads holds; each node takes libplist some hundred bytes.
constexpr uint64_t kMaxTreeNodes = 1 << 20;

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
    auto root = number(trailer + 16, 8);
    return root && *root < m_objectCount && treeIsSmall(static_cast<size_t>(*root));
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

  // The references of an array or dictionary object (a dictionary's keys and values), or none for other kinds.
  std::optional<std::vector<size_t>> references(size_t index) const {
    auto at = objectOffset(index);
    if (!at) return std::nullopt;
    const uint8_t kind = byte(*at) & 0xf0;
    if (kind != 0xa0 && kind != 0xd0) return std::vector<size_t>{};
    uint64_t count = 0;
    size_t refs = 0;
    if (!countOf(*at, &count, &refs)) return std::nullopt;
    if (kind == 0xd0 && count > UINT64_MAX / 2) return std::nullopt;
    if (kind == 0xd0) count *= 2;
    if (count > (m_bytes.size() - refs) / m_refWidth) return std::nullopt;
    std::vector<size_t> children;
    for (uint64_t i = 0; i < count; ++i) {
      auto child = number(refs + i * m_refWidth, m_refWidth);
      if (!child || *child >= m_objectCount) return std::nullopt;
      children.push_back(static_cast<size_t>(*child));
    }
    return children;
  }

  // libplist copies an object for every reference to it, so a small file whose arrays and dictionaries refer to
  // the same ones again and again grows exponentially as a tree: the tree's size is counted over the references
  // first (without recursion), and a reference cycle refused.
  bool treeIsSmall(size_t root) const {
    enum : uint8_t { kUnseen, kOpen, kDone };
    std::vector<uint8_t> state(m_objectCount, kUnseen);
    std::vector<uint64_t> size(m_objectCount, 0);
    std::vector<std::pair<size_t, std::vector<size_t>>> path;
    auto open = [&](size_t index) {
      auto children = references(index);
      if (!children) return false;
      state[index] = kOpen;
      path.emplace_back(index, std::move(*children));
      return true;
    };
    if (!open(root)) return false;
    while (!path.empty()) {
      const size_t index = path.back().first;
      std::vector<size_t>& children = path.back().second;
      if (!children.empty()) {
        const size_t child = children.back();
        children.pop_back();
        if (state[child] == kOpen) return false;
        if (state[child] == kUnseen) {
          if (!open(child)) return false;
          continue;  // its size is added to this one's when it is done
        }
        size[index] += size[child];
        if (size[index] > kMaxTreeNodes) return false;
        continue;
      }
      size[index] += 1;
      state[index] = kDone;
      path.pop_back();
      if (path.empty()) break;
      size[path.back().first] += size[index];
      if (size[path.back().first] > kMaxTreeNodes) return false;
    }
    return size[root] <= kMaxTreeNodes;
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
