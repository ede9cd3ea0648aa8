// `utf16stream`: a character reader over its own copy of a `utf16`, for the table file and CSV readers.
#pragma once

#include <cstdint>

#include "utf16.h"

class utf16stream {
 public:
  // What `get` returns once the text is used up. It is also a real unit (the low half of some surrogate pairs),
  // so readers stop on `eof()`, never on this value.
  static constexpr char16_t kEndMarker = 0xDFFF;

  explicit utf16stream(const utf16& text);

  // The next unit. At the end, sets the end flag and returns kEndMarker; any read after that also sets the fail
  // flag.
  char16_t get();
  // Clears `out`, then reads units into it up to `delim` (consumed, not stored) or the end.
  utf16stream& getline(utf16& out, char16_t delim);

  bool eof() const { return m_end; }
  bool fail() const { return m_fail; }

 private:
  utf16 m_text;
  int64_t m_position = 0;
  bool m_end = false;
  bool m_fail = false;
};
