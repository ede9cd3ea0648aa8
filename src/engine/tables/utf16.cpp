/*
 * Text is held as UTF-16 code units in m_units, with a UTF-8 encoding of them in m_mirror that
 * every change keeps in step. Appends encode only the added units, while inserting in the middle
 * and erasing re-encode the whole text. All inputs end at their first NUL. Searches work on units
 * and answer -1 for a bad start or no match. Comparisons walk both texts unit by unit, folding
 * case through a sorted pair table when asked.
 */
#include "utf16.h"

#include <algorithm>
#include <utility>

#include "utf16_casefold.h"
#include "utf16_codec.h"

using zr::tables::decodeUtf8;
using zr::tables::decodeValidUtf8;
using zr::tables::encodeUnits;
using zr::tables::isHighSurrogate;
using zr::tables::isLowSurrogate;

namespace {

// Counts units up to the terminator; a null pointer counts as empty.
long unitLength(const char16_t* s) {
  long n = 0;
  if (s) {
    while (s[n]) ++n;
  }
  return n;
}

}  // namespace

utf16::utf16(const char16_t* units) { appendUnits(units, unitLength(units)); }

utf16::utf16(const char* text) : utf16(std::string_view(text ? text : "")) {}

utf16::utf16(std::string_view text) { assignUtf8(text); }

// Valid UTF-8 is its own mirror, so it is kept as it stands and only decoded.
void utf16::assignUtf8(std::string_view text) {
  // Bytes after an embedded NUL are dropped, in the same way appendUnits stops at a NUL.
  text = text.substr(0, text.find('\0'));
  m_units.clear();
  if (decodeValidUtf8(text, m_units)) {
    m_mirror.assign(text);
    return;
  }
  // Invalid input is decoded leniently and then re-encoded, so the mirror can differ from the
  // bytes given.
  m_mirror.clear();
  std::u16string units;
  decodeUtf8(text, units);
  appendUnits(units.data(), static_cast<long>(units.size()));
}

// std::exchange leaves the moved-from text empty in both buffers, not in an unspecified state.
utf16::utf16(utf16&& other) noexcept
    : m_units(std::exchange(other.m_units, {})), m_mirror(std::exchange(other.m_mirror, {})) {}

utf16& utf16::operator=(utf16&& other) noexcept {
  if (this != &other) {
    m_units = std::exchange(other.m_units, {});
    m_mirror = std::exchange(other.m_mirror, {});
  }
  return *this;
}

utf16& utf16::operator+=(char16_t c) {
  appendUnits(&c, 1);
  return *this;
}

void utf16::clear() {
  m_units.clear();
  m_mirror.clear();
}

// Appending only encodes the new units; the one unit of the old text whose mirror can change is a trailing high
// surrogate that the new text completes into a pair.
void utf16::appendUnits(const char16_t* units, long n) {
  long length = 0;
  while (length < n && units[length]) ++length;  // a NUL ends every input
  // An empty input leaves both buffers unchanged.
  if (length == 0) return;
  size_t encodeFrom = m_units.size();
  // Example: the text ends in a high surrogate H, whose mirror is the 3-byte U+FFFD, and a low
  // surrogate L is appended. Those 3 bytes are dropped and encoding restarts at H, so H and L are
  // written as one 4-byte sequence.
  if (!m_units.empty() && isHighSurrogate(m_units.back()) && isLowSurrogate(units[0])) {
    m_mirror.resize(m_mirror.size() - 3);  // the lone high surrogate's U+FFFD
    --encodeFrom;
  }
  m_units.append(units, static_cast<size_t>(length));
  encodeUnits(m_units.data() + encodeFrom, m_units.data() + m_units.size(), m_mirror);
}

void utf16::insertUnits(long pos, const char16_t* units, long n) {
  // A position at or past the end is an append, which reuses the existing mirror. A middle insert
  // re-encodes the whole text.
  if (pos >= size()) {
    appendUnits(units, n);
    return;
  }
  m_units.insert(static_cast<size_t>(pos), units, static_cast<size_t>(n));
  rebuildMirror();
}

void utf16::rebuildMirror() {
  m_mirror.clear();
  encodeUnits(m_units.data(), m_units.data() + m_units.size(), m_mirror);
}

void utf16::insert(long pos, const char16_t* s) {
  // Positions outside 0 to count() are ignored.
  if (pos < 0 || pos > count()) return;
  insertUnits(pos, s, unitLength(s));
}

void utf16::insert(long pos, const char* s) {
  if (pos < 0 || pos > count()) return;
  std::u16string units;
  decodeUtf8(s, units);
  insertUnits(pos, units.data(), static_cast<long>(units.size()));
}

void utf16::insert(long pos, long n, char16_t c) {
  // A NUL fill or a non-positive count inserts nothing.
  if (n <= 0 || c == 0) return;
  std::u16string units(static_cast<size_t>(n), c);
  // A negative position is clamped to the start, and a position past the end appends.
  insertUnits(std::max(pos, 0L), units.data(), n);
}

void utf16::erase(long pos, long n) {
  if (pos < 0 || pos >= size() || n <= 0) return;
  // n is clamped to the units left: erase(2, 100) on 5 units removes 3.
  m_units.erase(static_cast<size_t>(pos), static_cast<size_t>(std::min(n, size() - pos)));
  rebuildMirror();
}

long utf16::find(const char16_t* needle, long first) const {
  // An empty needle matches at first, as std::u16string::find does.
  if (!needle || first < 0 || first >= size()) return -1;
  size_t found = m_units.find(needle, static_cast<size_t>(first));
  return found == std::u16string::npos ? -1 : static_cast<long>(found);
}

long utf16::find_first_of(const char16_t* set, long first) const {
  if (!set || first < 0 || first >= count()) return -1;
  size_t found = m_units.find_first_of(set, static_cast<size_t>(first));
  return found == std::u16string::npos ? -1 : static_cast<long>(found);
}

utf16 utf16::substr(long off, long len) const {
  utf16 result;
  if (off < 0 || off >= count()) return result;
  // A len of -1 means up to the end: off 2 with len -1 on 5 units copies 3.
  if (len == -1) len = count() - off;
  if (len < 1) return result;
  long n = std::min(len, size() - off);  // copying stops at the terminator
  if (n > 0) result.appendUnits(m_units.data() + off, n);
  return result;
}

unsigned int utf16::tolower(unsigned int c) {
  // Unsigned wraparound makes c - 'A' < 26 true only for 'A' to 'Z', so one compare handles the
  // ASCII range.
  if (c < 0x80) return c - 'A' < 26u ? c + ('a' - 'A') : c;
  // Code points above the Basic Multilingual Plane are returned unfolded.
  if (c > 0xFFFF) return c;
  using zr::tables::kCaseFoldPairs;
  const auto* end = kCaseFoldPairs + zr::tables::kCaseFoldPairCount;
  // The binary search needs kCaseFoldPairs sorted by from. A character with no pair is returned
  // unchanged.
  const auto* found = std::lower_bound(kCaseFoldPairs, end, c,
                                       [](const zr::tables::CaseFoldPair& pair, unsigned int value) {
                                         return pair.from < value;
                                       });
  return found != end && found->from == c ? found->to : c;
}

namespace {

template <class Fold>
int compareUnits(const char16_t* a, const char16_t* b, Fold fold) {
  if (!a) a = u"";
  if (!b) b = u"";
  // The walk stops at the first differing folded unit, or when both reach 0 together. The shorter
  // text compares lower, because its terminator is less than any unit.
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
  // Each unit is folded on its own, so the two halves of a surrogate pair go through tolower
  // separately.
  return compareUnits(a, b, [](char16_t c) { return utf16::tolower(c); });
}

template <>
int utf16::compareBuffers<char16_t, char, true>(const char16_t* a, const char* b) {
  // b is decoded from UTF-8 first, and the units are then compared exactly, with no case folding.
  // createTable uses this to match the purchase table's name.
  std::u16string units;
  decodeUtf8(b, units);
  return compareUnits(a, units.c_str(), [](char16_t c) { return static_cast<unsigned int>(c); });
}
