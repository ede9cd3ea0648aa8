// CSV text of a table: made in memory or written to a file, and imported from text or a file.
//
// Fields that hold a separator, a line break or a double quote are double-quoted with their inner quotes doubled,
// so that any text reads back as written.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "TableFileIO.h"
#include "TableUtil.h"
#include "ZRTable.h"
#include "utf16stream.h"

namespace {

// The separators of the import, as validateCSV rewrites them: two Unicode noncharacters.
constexpr char16_t kFieldSeparator = 0xFDD0;
constexpr char16_t kRecordSeparator = 0xFDD1;

void appendQuoted(std::u16string& out, std::u16string_view text) {
  out += u'"';
  for (char16_t c : text) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
}

void appendField(std::u16string& out, std::u16string_view text, bool quote) {
  if (quote || text.find_first_of(u",\n\r\"") != std::u16string_view::npos) {
    appendQuoted(out, text);
  } else {
    out += text;
  }
}

// The text of an exported title: escaped as cells are, since the import decodes every field alike.
utf16 exportedTitle(const char16_t* title) {
  utf16 text(title);
  TableUtil::xmlEscapeCellText(text);
  return text;
}

ColumnType typeFromWord(const utf16& word) {
  static const struct {
    const char16_t* word;
    ColumnType type;
  } kWords[] = {{u"int", ColumnType::Integer},  {u"integer", ColumnType::Integer}, {u"bool", ColumnType::Boolean},
                {u"boolean", ColumnType::Boolean}, {u"real", ColumnType::Real},       {u"angle", ColumnType::Angle},
                // The other type names the export writes.
                {u"image", ColumnType::Image},     {u"sound", ColumnType::Sound}};
  for (const auto& entry : kWords) {
    if (utf16::compareBuffers<char16_t, char16_t, false>(word.c_str(), entry.word) == 0) return entry.type;
  }
  return ColumnType::Text;
}

// Undoes the export's escapes in one pass from the left, so that an escape's output is never read again: the five
// entities, backslash with ',', 'n', 'r' or 't', and a backslash with any other character as one backslash.
utf16 decodedField(const utf16& field) {
  static const struct {
    std::u16string_view entity;
    char16_t c;
  } kEntities[] = {{u"&amp;", u'&'}, {u"&apos;", u'\''}, {u"&quot;", u'"'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}};
  std::u16string_view text(field.c_str());
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'&') {
      const auto* entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                        [&](const auto& e) { return text.substr(i).starts_with(e.entity); });
      if (entity != std::end(kEntities)) {
        out += entity->c;
        i += entity->entity.size() - 1;
        continue;
      }
    } else if (c == u'\\' && i + 1 < text.size()) {
      char16_t next = text[++i];
      c = next == u',' ? u',' : next == u'n' ? u'\n' : next == u'r' ? u'\r' : next == u't' ? u'\t' : u'\\';
    }
    out += c;
  }
  return utf16(out.c_str());
}

// A field that starts with a double quote loses its first and last characters, and its doubled quotes.
utf16 unquotedField(const utf16& field) {
  std::u16string_view text(field.c_str());
  if (text.empty() || text[0] != u'"') return field;
  text = text.substr(1, text.size() >= 2 ? text.size() - 2 : 0);
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == u'"' && i + 1 < text.size() && text[i + 1] == u'"') ++i;
  }
  return utf16(out.c_str());
}

std::vector<utf16> splitText(const utf16& text, char16_t separator) {
  std::vector<utf16> pieces;
  utf16stream stream(text);
  utf16 piece;
  do {
    stream.getline(piece, separator);
    pieces.push_back(piece);
  } while (!stream.eof());
  return pieces;
}

// The records up to the first empty one, each split into its fields (unquoted).
std::vector<std::vector<utf16>> csvRecords(const utf16& valid) {
  std::vector<std::vector<utf16>> records;
  for (const utf16& record : splitText(valid, kRecordSeparator)) {
    if (record.size() == 0) break;
    std::vector<utf16> fields = splitText(record, kFieldSeparator);
    for (utf16& field : fields) field = unquotedField(field);
    records.push_back(std::move(fields));
  }
  return records;
}

}  // namespace

// In memory the cells are their plain text forms; exported, they are escaped as in table files and quoted.
std::u16string ZRTable::csvText(bool typeRow, bool titleRow, bool rowNames, bool exported) const {
  std::u16string out;
  if (typeRow) {
    if (rowNames) out += u',';
    for (int i = 0; i < columnCount(); ++i) {
      if (i > 0) out += u',';
      out += columnTypeName(columnType(i));
    }
    out += u'\n';
  }
  if (titleRow) {
    if (rowNames) out += u',';
    for (int i = 0; i < columnCount(); ++i) {
      if (i > 0) out += u',';
      appendQuoted(out, exported ? exportedTitle(columnTitle(i)).c_str() : columnTitle(i));
    }
    out += u'\n';
  }
  utf16 cell;
  for (int row = 0; row < m_rowCount; ++row) {
    if (rowNames) {
      appendQuoted(out, exported ? exportedTitle(rowTitle(row)).c_str() : rowTitle(row));
      out += u',';
    }
    for (int i = 0; i < columnCount(); ++i) {
      if (i > 0) out += u',';
      cell.clear();
      if (exported) {
        xmlCellValue(cell, row, i);
      } else if (ITableCell* held = cellValue(row, i)) {
        held->stringValue(cell);
      }
      std::u16string_view text(cell.c_str());
      bool blank = text.empty() || text == u" ";
      if (blank) text = TableUtil::defaultText(columnType(i));
      // An empty field is quoted when exported, so that a row of one empty cell is not read as the end.
      appendField(out, text, exported && (!blank || text.empty()));
    }
    if (row + 1 < m_rowCount) out += u'\n';
  }
  return out;
}

const char16_t* ZRTable::createCSV(bool typeRow, bool titleRow, bool rowNames) {
  m_textBuffer = utf16(csvText(typeRow, titleRow, rowNames, false).c_str());
  return m_textBuffer.c_str();
}

void ZRTable::exportCSV(const utf16& path, bool typeRow, bool titleRow, bool rowNames) {
  utf16 text(csvText(typeRow, titleRow, rowNames, true).c_str());
  zr::tables::writeFileReplacing(path.utf8(), text.utf8());
}

// False when the file cannot be read.
bool ZRTable::loadCSV(const utf16& path, ColumnType defaultType, bool typeRow, bool rowNames, bool titleRow) {
  auto bytes = zr::tables::readFileBytes(path.utf8());
  if (!bytes) return false;
  importCSV(utf16(bytes->c_str()), defaultType, typeRow, rowNames, titleRow);
  return true;
}

// Separators outside double quotes become the two noncharacters; every line feed becomes a carriage return, and
// the line feed of a carriage-return-line-feed pair goes. An unmatched quote runs to the end of the text. The two
// noncharacters where the text itself holds them become U+FFFD, so that only the separators made here separate.
void ZRTable::validateCSV(const utf16& in, utf16& out) {
  std::u16string_view text(in.c_str());
  std::u16string valid;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == kFieldSeparator || c == kRecordSeparator) {
      c = 0xFFFD;
    } else if (c == u'"') {
      quoted = !quoted;
    } else if (c == u'\n' && i > 0 && text[i - 1] == u'\r') {
      continue;
    } else if (c == u'\n' || c == u'\r') {
      c = quoted ? u'\r' : kRecordSeparator;
    } else if (c == u',' && !quoted) {
      c = kFieldSeparator;
    }
    valid += c;
  }
  out = utf16(valid.c_str());
}

void ZRTable::importCSV(const utf16& text, ColumnType defaultType, bool typeRow, bool rowNames, bool titleRow) {
  clear();
  utf16 valid;
  validateCSV(text, valid);
  const int headers = (typeRow ? 1 : 0) + (titleRow ? 1 : 0);
  const int titleRecord = typeRow ? 1 : 0;
  const size_t first = rowNames ? 1 : 0;  // the first column field
  std::vector<std::vector<utf16>> records = csvRecords(valid);
  for (size_t r = 0; r < records.size(); ++r) {
    const std::vector<utf16>& fields = records[r];
    if (r == 0) {
      for (size_t i = first; i < fields.size(); ++i)
        addColumnAtIndex(columnCount(), typeRow ? typeFromWord(fields[i]) : defaultType);
      if (typeRow) continue;
    }
    const int record = static_cast<int>(r);
    if (titleRow && record == titleRecord) {
      for (size_t i = first; i < fields.size(); ++i) setColumnTitle(static_cast<int>(i - first), decodedField(fields[i]));
      continue;
    }
    const int row = record - headers;
    if (rowNames) {
      addRowAtIndex(row);
      setRowTitle(row, decodedField(fields[0]));
    }
    for (size_t i = first; i < fields.size(); ++i) {
      TableColumn* column = columnAtIndex(static_cast<int>(i - first));
      if (column) column->cellAtRowIndex(row)->setValue(decodedField(fields[i]));
    }
  }
  if (columnCount() == 0) addColumnAtIndex(0, ColumnType::Text);
  m_rowCount = std::max(static_cast<int>(records.size()) - headers, 0);
  if (!rowNames) {
    for (int row = 0; row < m_rowCount; ++row) m_rowTitles[row] = utf16();
  }
}
