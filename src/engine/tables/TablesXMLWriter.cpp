// Writing the parse record as table XML, and writing table files.
#include <charconv>
#include <string>

#include "TableFileIO.h"
#include "TablesXML.h"

namespace {

// 256 KiB reserved up front, so most tables are built without the string growing again.
constexpr size_t kReservedBytes = 0x40000;

// One blank, the name, '=', and the value in double quotes.
void attribute(std::string& out, const char* name, const char* value) {
  out.append(" ").append(name).append("=\"").append(value).append("\"");
}

// The UTF-16 name is converted to UTF-8, the encoding the XML header declares.
void attribute(std::string& out, const char* name, const utf16& value) { attribute(out, name, value.utf8()); }

void attribute(std::string& out, const char* name, long long value) {
  attribute(out, name, std::to_string(value).c_str());
}

// "%f", whatever the C locale.
std::string sixDecimals(double value) {
  // Room for the longest fixed form of a double: a sign, 309 integer digits, a point and six
  // decimals.
  char buffer[352];
  // to_chars ignores the locale, so 1.0 always gives "1.000000" with a '.'.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string TablesXML::xmlText() const {
  std::string out;
  out.reserve(kReservedBytes);
  out.append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<table");
  attribute(out, "version", sixDecimals(m_table.version).c_str());
  attribute(out, "name", m_table.name);
  attribute(out, "numRows", m_table.numRows);
  attribute(out, "numCols", m_table.numCols);
  // flags is unsigned and widens without a sign change, so 0xFFFFFFFF is written 4294967295 here,
  // unlike the JSON form.
  attribute(out, "flags", m_table.flags);
  attribute(out, "tableType", m_table.tableType);
  out.append(">\n<rows>\n");
  for (const Row& row : m_table.rows) {
    out.append("<row");
    attribute(out, "id", row.id);
    attribute(out, "name", row.name);
    out.append("/>\n");
  }
  out.append("</rows>\n<columns>\n");
  for (const Column& column : m_table.columns) {
    out.append("<column");
    attribute(out, "id", column.id);
    attribute(out, "name", column.name);
    attribute(out, "type", static_cast<int32_t>(column.type));
    attribute(out, "readonly", column.readonly ? 1 : 0);
    // The column's text is placed between the tags as it stands.
    out.append(">").append(column.text).append("</column>\n");
  }
  out.append("</columns>\n</table>\n");
  // Runs once, over the whole document after it is assembled, attributes included.
  zr::tables::replaceCharactersXmlForbids(out);
  return out;
}

void TablesXML::getFileStream(utf16& out) const { out = utf16(xmlText().c_str()); }

void TablesXML::getFileStreamJSON(utf16& out) const { out = utf16(jsonText().c_str()); }

int64_t TablesXML::writeFileOut(const utf16& path, bool json) {
  std::string text = json ? jsonText() : xmlText();
  // Returns the number of UTF-8 bytes written, or 0 when writing fails.
  return zr::tables::writeFileReplacing(path.utf8(), text) ? static_cast<int64_t>(text.size()) : 0;
}
