// The table's JSON form: the parse record as nested "_type" / "_children" objects, every value a string except
// the cell lists.
#include <string>

#include "TablesXML.h"

namespace {

// Each call writes one whole line: `indent` blanks, the text, then a line feed.
void line(std::string& out, int indent, const std::string& text) {
  out.append(static_cast<size_t>(indent), ' ').append(text).append("\n");
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// "key": "value" (spaced) or "key":"value".
std::string member(const char* key, const std::string& value, bool spaced) {
  // `spaced` only chooses between ": " and ":".
  return quoted(key) + (spaced ? ": " : ":") + quoted(value);
}

// Numbers are written as decimal text inside quotes, so numRows 5 gives "numRows": "5".
std::string member(const char* key, long long value, bool spaced) { return member(key, std::to_string(value), spaced); }

// Each record as an object of its own lines, separated by commas.
template <class Records, class Members>
void eachRecord(std::string& out, const Records& records, Members members) {
  // Every record except the last closes with "},", so two rows end with "}," and then "}".
  for (size_t i = 0; i < records.size(); ++i) {
    line(out, 15, "{");
    members(records[i]);
    line(out, 15, i + 1 < records.size() ? "}," : "}");
  }
}

}  // namespace

// Nesting shows as 0, 3, 7, 11, 15 and 19 blanks: the table, its members, the rows and columns
// objects, their members, each record, and its members.
std::string TablesXML::jsonText() const {
  constexpr bool kSpaced = true, kTight = false;
  std::string out;
  line(out, 0, "{");
  // The version and id are written as fixed text and are not taken from the record.
  line(out, 3, member("version", "0.1", kSpaced) + ",");
  line(out, 3, member("id", "0", kSpaced) + ",");
  line(out, 3, member("name", m_table.name.utf8(), kSpaced) + ",");
  line(out, 3, member("numRows", m_table.numRows, kSpaced) + ",");
  line(out, 3, member("numCols", m_table.numCols, kSpaced) + ",");
  // Cast to int, flags past INT_MAX come out negative, so 0xFFFFFFFF is written "-1".
  line(out, 3, member("flags", static_cast<int>(m_table.flags), kSpaced) + ",");
  line(out, 3, member("tableType", static_cast<int>(m_table.tableType), kSpaced) + ",");
  line(out, 3, member("_type", "table", kTight) + ",");
  line(out, 3, "\"_children\": [");

  line(out, 7, "{");
  line(out, 11, member("_type", "rows", kSpaced) + ",");
  line(out, 11, "\"_children\": [");
  eachRecord(out, m_table.rows, [&](const Row& row) {
    line(out, 19, member("_type", "row", kSpaced) + ",");
    line(out, 19, member("id", row.id, kSpaced) + ",");
    line(out, 19, member("name", row.name.utf8(), kTight));
  });
  line(out, 11, "]");
  // The comma after the rows object separates it from the columns object that follows.
  line(out, 7, "},");

  line(out, 7, "{");
  line(out, 11, member("_type", "columns", kSpaced) + ",");
  line(out, 11, "\"_children\":[");
  eachRecord(out, m_table.columns, [&](const Column& column) {
    // The column's text goes between the brackets unchanged and becomes the elements of the list.
    line(out, 19, "\"_text\":[" + column.text + "],");
    line(out, 19, member("_type", "column", kTight) + ",");
    line(out, 19, member("id", column.id, kTight) + ",");
    line(out, 19, member("name", column.name.utf8(), kTight) + ",");
    line(out, 19, member("type", static_cast<int32_t>(column.type), kTight) + ",");
    // readonly is written as "1" or "0", not as true or false.
    line(out, 19, member("readonly", column.readonly ? 1 : 0, kTight));
  });
  line(out, 11, "]");
  line(out, 7, "}");
  line(out, 3, "]");
  line(out, 0, "}");
  return out;
}
