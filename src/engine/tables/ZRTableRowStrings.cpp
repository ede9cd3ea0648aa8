// Row strings: one row as "title|c0|c1|…|", with a backslash before every bar or backslash inside a field.
#include <string>
#include <string_view>
#include <vector>

#include "ZRTable.h"

namespace {

void appendEscaped(std::u16string& out, const char16_t* text) {
  for (const char16_t* p = text; *p; ++p) {
    if (*p == u'|' || *p == u'\\') out += u'\\';
    out += *p;
  }
}

// The fields of a row string; a backslash makes the next character literal. Fields end at the text's end: a
// final bar starts no further field.
std::vector<utf16> rowStringFields(std::u16string_view text) {
  std::vector<utf16> fields;
  size_t at = 0;
  while (at < text.size()) {
    std::u16string field;
    while (at < text.size() && text[at] != u'|') {
      if (text[at] == u'\\') ++at;
      if (at < text.size()) field += text[at++];
    }
    fields.emplace_back(field.c_str());
    ++at;  // past the bar
  }
  return fields;
}

}  // namespace

void ZRTable::getRowString(int row, utf16& out) const {
  if (row < 0 || row >= m_rowCount) return;
  std::u16string text;
  appendEscaped(text, rowTitle(row));
  text += u'|';
  utf16 cell;
  for (int column = 0; column < columnCount(); ++column) {
    if (ITableCell* held = cellValue(row, column)) {
      held->stringValue(cell);
      appendEscaped(text, cell.c_str());
    }
    text += u'|';
  }
  out = utf16(text.c_str());
}

// The first field is the row's title, field k + 1 the cell of column k; each is set through the virtual table.
void ZRTable::setRowString(int row, const char16_t* text) {
  if (row < 0 || !text) return;
  if (row >= m_rowCount) addRowAtIndex(row);
  std::vector<utf16> fields = rowStringFields(text);
  for (size_t k = 0; k < fields.size(); ++k) {
    if (k == 0) {
      setRowTitle(row, fields[k]);
    } else {
      setCellValue(row, static_cast<int>(k - 1), fields[k]);
    }
  }
}
