// `utf16`: the text type of the table engine. A text is kept twice, always in step: as UTF-16 code units (what the
// engine edits and compares) and as a UTF-8 mirror (what scripts, the C library and files take), each with its
// terminating NUL. Positions, lengths and counts are in code units.
//
// Characters outside the Basic Multilingual Plane are surrogate pairs (two units); a valid pair is mirrored as its
// one 4-byte UTF-8 sequence, so such characters survive every edit. A lone surrogate is mirrored as U+FFFD, which
// keeps the mirror valid UTF-8. Malformed UTF-8 input decodes to U+FFFD, and decoding never reads past the NUL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class utf16 {
 public:
  utf16() = default;
  utf16(const char16_t* units);  // NUL-terminated UTF-16
  utf16(const char* text);       // NUL-terminated UTF-8
  explicit utf16(std::string_view text);  // UTF-8, up to its first NUL if it holds one
  // Replaces the text with UTF-8 text, as constructing from it would, reusing the storage already held.
  void assignUtf8(std::string_view text);
  utf16(const utf16& other) = default;
  utf16(utf16&& other) noexcept;  // the source is left as the empty text
  utf16& operator=(const utf16& other) = default;
  utf16& operator=(utf16&& other) noexcept;
  ~utf16() = default;  // members go in reverse order: the mirror, then the units

  const char16_t* c_str() const { return m_units.c_str(); }
  const char* utf8() const { return m_mirror.c_str(); }
  long size() const { return static_cast<long>(m_units.size()); }

  // Appends one unit before the terminator; a NUL unit is not text and is ignored.
  utf16& operator+=(char16_t c);
  void clear();
  // Inserts before unit `pos` (0..count, where count includes the terminator; count − 1 and count append).
  // Positions outside that range insert nothing.
  void insert(long pos, const char16_t* s);
  void insert(long pos, const char* s);
  // Inserts `n` copies of `c`; a negative `pos` counts as 0 and one at or past the end appends.
  void insert(long pos, long n, char16_t c);
  // Removes units pos .. pos + n − 1, clipped to the text.
  void erase(long pos, long n);

  long find(const char16_t* needle, long first) const;
  long find_first_of(const char16_t* set, long first) const;
  utf16 substr(long off, long len) const;

  // Compares two NUL-terminated buffers: −1, 0 or 1. Two instances exist: <char16_t, char16_t, false> folds both
  // sides with `tolower`; <char16_t, char, true> compares units exactly against UTF-8 text.
  template <class A, class B, bool exact>
  static int compareBuffers(const A* a, const B* b);

  // Simple case folding of one unit (Unicode 7.0, plus U+0130 to U+0069); other values come back unchanged.
  static unsigned int tolower(unsigned int c);

 private:
  // Units including the terminator.
  long count() const { return size() + 1; }
  void appendUnits(const char16_t* units, long n);
  void insertUnits(long pos, const char16_t* units, long n);
  void rebuildMirror();

  // Both keep their terminating NUL past their size.
  std::u16string m_units;
  std::string m_mirror;
};

template <>
int utf16::compareBuffers<char16_t, char16_t, false>(const char16_t* a, const char16_t* b);
template <>
int utf16::compareBuffers<char16_t, char, true>(const char16_t* a, const char* b);
