#include "TableCells.h"

#include <charconv>
#include <climits>
#include <locale.h>
#include <stdlib.h>

#include "TableUtil.h"

namespace {

// atoi's reading, without its undefined behaviour on overflow.
int readInt(const utf16& text) {
  long value = strtol(text.utf8(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// atof's reading in the "C" locale, whatever locale the process runs under.
double readReal(const utf16& text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text.utf8(), nullptr, cLocale);
}

template <class... Format>
void printNumber(utf16& out, auto value, Format... format) {
  // Large enough for "%lf" of the largest double (309 digits and six decimals).
  char buffer[352];
  auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, format...);
  *result.ptr = '\0';
  out = utf16(buffer);
}

}  // namespace

template <class T>
void TableCell<T>::jsonEscapedValue(utf16& out) const {
  stringValue(out);
  TableUtil::cellSubstitute(out, u'"', u"\\\"");
}

void TableIntCell::setValue(const utf16& text) {
  if (m_type != ColumnType::Boolean) {
    m_value = readInt(text);
  } else if (utf16::compareBuffers<char16_t, char16_t, false>(text.c_str(), u"false") == 0) {
    m_value = 0;
  } else if (text.c_str()[0] == u'0') {
    m_value = readInt(text) == 0 ? 0 : 1;
  } else {
    m_value = 1;
  }
}

void TableIntCell::stringValue(utf16& out) const { printNumber(out, m_value); }

void TableRealCell::setValue(const utf16& text) { m_value = readReal(text); }

void TableRealCell::stringValue(utf16& out) const { printNumber(out, m_value, std::chars_format::fixed, 6); }

void TableStringCell::xmlEscapedValue(utf16& out) const {
  out = m_value;
  if (out.size() == 0) return;
  // The backslash goes first: the later rows insert backslashes of their own. Escaping it keeps a cell that holds
  // one (say "C:\" before the separator) from swallowing the next cell when the file is read back.
  static const struct {
    char16_t c;
    const char16_t* replacement;
  } kEscapes[] = {
      {u'\\', u"\\\\"}, {u'&', u"&amp;"}, {u'\'', u"&apos;"}, {u'"', u"&quot;"}, {u'<', u"&lt;"},
      {u'>', u"&gt;"},  {u',', u"\\,"},   {u'\n', u"\\n"},    {u'\r', u"\\r"},   {u'\t', u"\\t"},
  };
  for (const auto& escape : kEscapes) TableUtil::cellSubstitute(out, escape.c, escape.replacement);
}

template class TableCell<int>;
template class TableCell<double>;
template class TableCell<utf16>;
