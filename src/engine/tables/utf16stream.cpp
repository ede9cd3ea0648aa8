/*
 * Reads its own copy of a text one unit at a time; the first read past the last unit sets the end
 * flag, and only a later read also sets fail.
 */
#include "utf16stream.h"

utf16stream::utf16stream(const utf16& text) : m_text(text) {}

char16_t utf16stream::get() {
  if (m_end) {
    m_fail = true;
    return kEndMarker;
  }
  if (m_position >= 0 && m_position < m_text.size()) return m_text.c_str()[m_position++];
  m_end = true;
  return kEndMarker;
}

utf16stream& utf16stream::getline(utf16& out, char16_t delim) {
  out.clear();
  for (;;) {
    char16_t c = get();
    if (m_end || c == delim) break;
    out += c;
  }
  return *this;
}
