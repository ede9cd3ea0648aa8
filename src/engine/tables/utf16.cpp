#include "utf16.h"

#include <algorithm>

#include "utf16_casefold.h"
#include "utf16_codec.h"

using zr::tables::decodeUtf8;
using zr::tables::encodeUnits;

namespace {

long unitLength(const char16_t* s) {
  long n = 0;
  if (s) {
    while (s[n]) ++n;
  }
  return n;
}

}  // namespace

utf16::utf16(const char16_t* units) { appendUnits(units, unitLength(units)); }

utf16::utf16(const char* text) {
  std::vector<char16_t> units;
  decodeUtf8(text, units);
  appendUnits(units.data(), static_cast<long>(units.size()));
}

utf16& utf16::operator=(utf16&& other) noexcept {
  if (this != &other) {
    m_units = std::move(other.m_units);
    m_mirror = std::move(other.m_mirror);
    other.m_units.clear();
    other.m_mirror.clear();
  }
  return *this;
}

void utf16::makeArrays() {
  if (!m_units.empty()) return;
  m_units.push_back(0);
  m_mirror.push_back(0);
}

utf16& utf16::operator+=(char16_t c) {
  appendUnits(&c, 1);
  return *this;
}

void utf16::clear() {
  m_units.clear();
  m_mirror.clear();
}

// Appending writes before both terminators and only encodes the new units; the one unit of the old text whose
// mirror can change is a trailing high surrogate that the new text completes into a pair.
void utf16::appendUnits(const char16_t* units, long n) {
  long length = 0;
  while (length < n && units[length]) ++length;  // a NUL ends every input
  if (length == 0) return;
  makeArrays();
  m_units.pop_back();
  m_mirror.pop_back();
  const char16_t* encodeFrom = units;
  if (!m_units.empty() && zr::tables::isHighSurrogate(m_units.back()) && zr::tables::isLowSurrogate(units[0])) {
    m_mirror.resize(m_mirror.size() - 3);  // the lone high surrogate's U+FFFD
    encodeFrom = nullptr;
  }
  size_t old = m_units.size();
  m_units.insert(m_units.end(), units, units + length);
  if (encodeFrom) {
    encodeUnits(units, units + length, m_mirror);
  } else {
    encodeUnits(m_units.data() + old - 1, m_units.data() + m_units.size(), m_mirror);
  }
  m_units.push_back(0);
  m_mirror.push_back(0);
}

void utf16::insertUnits(long pos, const char16_t* units, long n) {
  if (pos >= count() - 1) {
    appendUnits(units, n);
    return;
  }
  m_units.insert(m_units.begin() + pos, units, units + n);
  rebuildMirror();
}

void utf16::rebuildMirror() {
  m_mirror.clear();
  if (m_units.empty()) return;
  encodeUnits(m_units.data(), m_units.data() + m_units.size() - 1, m_mirror);
  m_mirror.push_back(0);
}

void utf16::insert(long pos, const char16_t* s) {
  if (pos < 0 || pos > count()) return;
  insertUnits(pos, s, unitLength(s));
}

void utf16::insert(long pos, const char* s) {
  if (pos < 0 || pos > count()) return;
  std::vector<char16_t> units;
  decodeUtf8(s, units);
  insertUnits(pos, units.data(), static_cast<long>(units.size()));
}

void utf16::insert(long pos, long n, char16_t c) {
  if (n <= 0 || c == 0) return;
  std::vector<char16_t> units(static_cast<size_t>(n), c);
  insertUnits(std::max(pos, 0L), units.data(), n);
}

void utf16::erase(long pos, long n) {
  long length = count() - 1;
  if (pos < 0 || pos >= length || n <= 0) return;
  long end = n > length - pos ? length : pos + n;
  m_units.erase(m_units.begin() + pos, m_units.begin() + end);
  rebuildMirror();
}

long utf16::find(const char16_t* needle, long first) const {
  long length = count() - 1;
  if (!needle || first < 0 || first >= length) return -1;
  long needleLength = unitLength(needle);
  if (needleLength == 0) return first;
  const char16_t* begin = m_units.data();
  const char16_t* end = begin + length;
  const char16_t* found = std::search(begin + first, end, needle, needle + needleLength);
  return found == end ? -1 : static_cast<long>(found - begin);
}

long utf16::find_first_of(const char16_t* set, long first) const {
  long length = count() - 1;
  if (!set || first < 0 || first >= count()) return -1;
  long setLength = unitLength(set);
  for (long i = first; i < length; ++i) {
    if (std::find(set, set + setLength, m_units[i]) != set + setLength) return i;
  }
  return -1;
}

utf16 utf16::substr(long off, long len) const {
  utf16 result;
  if (off < 0 || off >= count()) return result;
  if (len == -1) len = count() - off;
  if (len < 1) return result;
  long n = std::min(len, count() - 1 - off);  // copying stops at the terminator
  if (n > 0) result.appendUnits(m_units.data() + off, n);
  return result;
}

unsigned int utf16::tolower(unsigned int c) {
  if (c < 0x80) return c - 'A' < 26u ? c + ('a' - 'A') : c;
  if (c > 0xFFFF) return c;
  using zr::tables::kCaseFoldPairs;
  const auto* end = kCaseFoldPairs + zr::tables::kCaseFoldPairCount;
  const auto* found = std::lower_bound(kCaseFoldPairs, end, c,
                                       [](const zr::tables::CaseFoldPair& pair, unsigned int value) {
                                         return pair.from < value;
                                       });
  return found != end && found->from == c ? found->to : c;
}

namespace {

template <class Fold>
int compareUnits(const char16_t* a, const char16_t* b, Fold fold) {
  static const char16_t kEmpty[] = {0};
  if (!a) a = kEmpty;
  if (!b) b = kEmpty;
  for (;; ++a, ++b) {
    unsigned int x = fold(*a);
    unsigned int y = fold(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

}  // namespace

template <>
int utf16::compareBuffers<char16_t, char16_t, false>(const char16_t* a, const char16_t* b) {
  return compareUnits(a, b, [](char16_t c) { return utf16::tolower(c); });
}

template <>
int utf16::compareBuffers<char16_t, char, true>(const char16_t* a, const char* b) {
  std::vector<char16_t> units;
  decodeUtf8(b, units);
  units.push_back(0);
  return compareUnits(a, units.data(), [](char16_t c) { return static_cast<unsigned int>(c); });
}
