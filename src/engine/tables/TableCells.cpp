/*
 * Cells are parsed from text and formatted back to text. Integer and Boolean cells read through
 * TableUtil::readInt, and real cells through TableUtil::readReal. Numbers are written with
 * std::to_chars into a utf16. A Boolean is false only for "false", compared without case, or for a
 * text that starts with '0' and reads as integer 0; anything else, the empty text included, is
 * true.
 */
#include "TableCells.h"

#include <charconv>
#include <cstdio>

#include "TableUtil.h"

namespace {

template <class... Format>
void printNumber(utf16& out, auto value, Format... format) {
  // Large enough for "%lf" of the largest double (309 digits and six decimals).
  char buffer[352];
  // One byte is held back for the terminator written at result.ptr.
  auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, format...);
  *result.ptr = '\0';
  out = utf16(buffer);
}

}  // namespace

// Quotes, backslashes and control characters escaped as JSON asks; every other character stays as it is.
template <class T>
void TableCell<T>::jsonEscapedValue(utf16& out) const {
  stringValue(out);
  TableUtil::jsonEscape(out);
}

namespace {

bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool isAsciiFalse(std::string_view text) {
  static const char kFalse[] = "false";
  if (text.size() != sizeof kFalse - 1) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // OR-ing 0x20 lowercases ASCII letters, so "FALSE" and "False" both match.
    if ((text[i] | 0x20) != kFalse[i]) return false;
  }
  return true;
}

}  // namespace

void TableIntCell::setValue(const utf16& text) {
  if (m_type != ColumnType::Boolean) {
    m_value = TableUtil::readInt(text.utf8());
  } else if (utf16::compareBuffers<char16_t, char16_t, false>(text.c_str(), u"false") == 0) {
    m_value = 0;
  } else if (text.c_str()[0] == u'0') {
    // With a leading '0', the cell is false only when readInt gives 0; "01" reads 1 and gives
    // true.
    m_value = TableUtil::readInt(text.utf8()) == 0 ? 0 : 1;
  } else {
    m_value = 1;
  }
}

// ASCII texts are read here directly; others go through the folded comparison of setValue.
void TableIntCell::setUtf8Value(std::string_view text) {
  if (m_type != ColumnType::Boolean) {
    m_value = TableUtil::readInt(text);
  } else if (!isAscii(text)) {
    setValue(utf16(text));
  } else if (isAsciiFalse(text)) {
    m_value = 0;
  } else {
    m_value = !text.empty() && text[0] == '0' && TableUtil::readInt(text) == 0 ? 0 : 1;
  }
}

void TableIntCell::stringValue(utf16& out) const { printNumber(out, m_value); }

void TableRealCell::setValue(const utf16& text) { m_value = TableUtil::readReal(text.utf8()); }

void TableRealCell::setUtf8Value(std::string_view text) { m_value = TableUtil::readReal(text); }

// Six fixed decimals are written: 2.5 becomes "2.500000".
void TableRealCell::stringValue(utf16& out) const { printNumber(out, m_value, std::chars_format::fixed, 6); }

void TableStringCell::xmlEscapedValue(utf16& out) const {
  out = m_value;
  TableUtil::xmlEscapeCellText(out);
}

// These explicit instantiations emit the template members, such as jsonEscapedValue, for the three
// value types.
template class TableCell<int>;
template class TableCell<double>;
template class TableCell<utf16>;
