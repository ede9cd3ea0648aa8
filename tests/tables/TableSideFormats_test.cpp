// The side formats: the JSON form (read back with a real JSON reader), CSV made, exported and imported, and row
// strings.
#include <gtest/gtest.h>
#include <jansson.h>

#include <filesystem>

#include "TableFilesSupport.h"

namespace tablestest {
namespace {

using zrtest::readFile;
using zrtest::TempDir;

// Releases the reference that json_loads hands back, so each Json owns one document and frees it
// when it leaves scope.
struct JsonDeleter {
  void operator()(json_t* value) const { json_decref(value); }
};
using Json = std::unique_ptr<json_t, JsonDeleter>;

// Returns a placeholder instead of failing when the key is missing or holds no string, so a wrong
// layout shows up as a readable mismatch; json_object_get gives NULL for a missing key and
// json_is_string(NULL) is false.
std::string jsonString(json_t* object, const char* key) {
  json_t* value = json_object_get(object, key);
  return json_is_string(value) ? json_string_value(value) : "<not a string>";
}

// One row and two columns: a default column holding a quote and a backslash, which JSON must
// escape, and an Integer column holding 5.
std::unique_ptr<ZRTable> smallTable() {
  auto table = std::make_unique<ZRTable>();
  table->setTableName(u16("t"));
  table->setRowTitle(0, u16("r"));
  table->setColumnTitle(0, u16("a"));
  table->setCellValue(0, 0, u16("x\"y\\"));
  table->addColumnAtIndex(1, ColumnType::Integer);
  table->setColumnTitle(1, u16("n"));
  table->setCellValue(0, 1, 5);
  return table;
}

TEST(TableJson, LaysTheDocumentOut) {
  // Compared as exact text, so the uneven spacing and indentation matter. Every number is written
  // as a quoted string, and cells are stored per column in _text arrays, one entry per row.
  const char* expected =
      "{\n"
      "   \"version\": \"0.1\",\n"
      "   \"id\": \"0\",\n"
      "   \"name\": \"t\",\n"
      "   \"numRows\": \"1\",\n"
      "   \"numCols\": \"2\",\n"
      "   \"flags\": \"9\",\n"
      "   \"tableType\": \"0\",\n"
      "   \"_type\":\"table\",\n"
      "   \"_children\": [\n"
      "       {\n"
      "           \"_type\": \"rows\",\n"
      "           \"_children\": [\n"
      "               {\n"
      "                   \"_type\": \"row\",\n"
      "                   \"id\": \"0\",\n"
      "                   \"name\":\"r\"\n"
      "               }\n"
      "           ]\n"
      "       },\n"
      "       {\n"
      "           \"_type\": \"columns\",\n"
      "           \"_children\":[\n"
      "               {\n"
      "                   \"_text\":[\"x\\\"y\\\\\"],\n"
      "                   \"_type\":\"column\",\n"
      "                   \"id\":\"0\",\n"
      "                   \"name\":\"a\",\n"
      "                   \"type\":\"1\",\n"
      "                   \"readonly\":\"0\"\n"
      "               },\n"
      "               {\n"
      "                   \"_text\":[\"5\"],\n"
      "                   \"_type\":\"column\",\n"
      "                   \"id\":\"1\",\n"
      "                   \"name\":\"n\",\n"
      "                   \"type\":\"2\",\n"
      "                   \"readonly\":\"0\"\n"
      "               }\n"
      "           ]\n"
      "       }\n"
      "   ]\n"
      "}\n";
  EXPECT_EQ(mirror(smallTable()->getFileStreamJSON()), expected);
}

// Parses the output with jansson and checks fields rather than layout. It relies on everyTypeTable
// having seven columns, table type 4, and only column 2 read-only.
TEST(TableJson, IsValidJsonThatKeepsEveryTextAndNumberAsStrings) {
  auto table = everyTypeTable();
  json_error_t error;
  Json document(json_loads(mirror(table->getFileStreamJSON()).c_str(), 0, &error));
  // A parse failure stops the test here and reports jansson's message and line, before any of the
  // lookups below read a null document.
  ASSERT_TRUE(document) << error.text << " at line " << error.line;
  json_t* root = document.get();
  EXPECT_EQ(jsonString(root, "name"), mirror(table->tableName()));
  EXPECT_EQ(jsonString(root, "numRows"), std::to_string(table->numberOfRows()));
  EXPECT_EQ(jsonString(root, "numCols"), "7");
  EXPECT_EQ(jsonString(root, "flags"), std::to_string(table->flags()));
  EXPECT_EQ(jsonString(root, "tableType"), "4");
  EXPECT_EQ(jsonString(root, "_type"), "table");

  // The root's _children array holds the rows node first and the columns node second.
  json_t* rows = json_array_get(json_object_get(root, "_children"), 0);
  json_t* columns = json_array_get(json_object_get(root, "_children"), 1);
  EXPECT_EQ(jsonString(rows, "_type"), "rows");
  EXPECT_EQ(jsonString(columns, "_type"), "columns");
  for (int r = 0; r < table->numberOfRows(); ++r) {
    json_t* row = json_array_get(json_object_get(rows, "_children"), r);
    EXPECT_EQ(jsonString(row, "id"), std::to_string(r));
    EXPECT_EQ(jsonString(row, "name"), mirror(table->rowTitle(r)));
  }
  for (int c = 0; c < table->numberOfColumns(); ++c) {
    SCOPED_TRACE(c);
    json_t* column = json_array_get(json_object_get(columns, "_children"), c);
    EXPECT_EQ(jsonString(column, "name"), mirror(table->columnTitle(c)));
    EXPECT_EQ(jsonString(column, "type"), std::to_string(static_cast<int>(table->columnType(c))));
    EXPECT_EQ(jsonString(column, "readonly"), c == 2 ? "1" : "0");
    json_t* cells = json_object_get(column, "_text");
    ASSERT_EQ(json_array_size(cells), static_cast<size_t>(table->numberOfRows()));
    for (int r = 0; r < table->numberOfRows(); ++r) {
      json_t* cell = json_array_get(cells, r);
      ASSERT_TRUE(json_is_string(cell));
      // The cell text is decoded by jansson and compared with the table's own text, so any
      // escaping the writer uses must round-trip exactly.
      EXPECT_EQ(u16(json_string_value(cell)).c_str(), cellText(*table, r, c)) << "row " << r;
    }
  }
}

// In the output, lines are joined by \n with no final newline. Fields are quoted only when they
// hold a comma, newline or quote; inner quotes are doubled.
TEST(TableCsv, MakesPlainTextWithQuotedFieldsWhereNeeded) {
  ZRTable table;
  table.setColumnType(0, ColumnType::Integer);
  table.setColumnTitle(0, u16("n"));
  table.setCellValue(0, 0, 1);
  table.setCellValue(1, 0, 2);
  // With the first two flags set, the column's type name and its quoted title come before the
  // values; the Integer cells are written bare.
  EXPECT_EQ(units(table.createCSV(true, true, false)), u"Integer\n\"n\"\n1\n2");

  ZRTable texts;
  texts.setRowTitle(0, u16("first"));
  const struct {
    const char* cell;
    const char16_t* csv;
  } cases[] = {{"a,b", u"\"a,b\""},   {"two\nlines", u"\"two\nlines\""}, {"say \"hi\"", u"\"say \"\"hi\"\"\""},
               {"\"", u"\"\"\"\""}, {"plain & \\", u"plain & \\"},        {" ", u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    texts.setCellValue(0, 0, u16(c.cell));
    EXPECT_EQ(units(texts.createCSV(false, false, false)), c.csv);
    // The third flag puts the quoted row title and a comma before each record.
    EXPECT_EQ(units(texts.createCSV(false, false, true)), u"\"first\"," + std::u16string(c.csv));
  }
}

// Commas outside quotes become U+FDD0 and line ends outside quotes (\r\n, \n or a lone \r) become
// U+FDD1. Inside quotes a comma stays and a line end becomes a single \r; the quotes themselves
// are kept.
TEST(TableCsv, ValidationMarksTheSeparatorsOutsideQuotes) {
  utf16 out;
  ZRTable::validateCSV(u16("a,\"b,c\r\nd\"\r\ne\nf\r"), out);
  EXPECT_EQ(units(out), u"a\xFDD0\"b,c\rd\"\xFDD1" u"e\xFDD1" u"f\xFDD1");
  // An unclosed quote runs to the end of the text, so its comma and newline are never turned into
  // separators.
  ZRTable::validateCSV(u16("\"open,to\nthe end"), out);
  EXPECT_EQ(units(out), u"\"open,to\rthe end");
  // The separators' own characters in the text separate nothing.
  ZRTable::validateCSV(utf16(u"a\xFDD0" "b\xFDD1" "c,\"d\xFDD0\""), out);
  // Those characters become U+FFFD wherever they stand, inside quotes as well as outside.
  EXPECT_EQ(units(out), u"a\xFFFD" "b\xFFFD" "c\xFDD0\"d\xFFFD\"");
}

// Each case imports into a fresh table and compares the describe() dump. defaultType applies only
// to the titles case, where there is no type row.
TEST(TableCsv, ImportsRecordsAndFields) {
  const struct {
    const char* name;
    const char* csv;
    bool typeRow, rowNames, titleRow;
    std::string expected;  // describe()
    ColumnType defaultType = ColumnType::Text;
  } cases[] = {
      {"types", "int,real\r\n1,2.5", true, false, false, "|9|0|1x2\n/2/rw\n/3/rw\n[] {1} {2.500000}\n"},
      {"type words", "INTEGER,Bool,angle,text,image,Sound,other\n1,yes,2,x,y,z,w", true, false, false,
       "|9|0|1x7\n/2/rw\n/4/rw\n/5/rw\n/1/rw\n/6/rw\n/7/rw\n/1/rw\n[] {1} {1} {2.000000} {x} {y} {z} {w}\n"},
      {"stops at the first empty record", "a\n\nb", false, false, false, "|9|0|1x1\n/1/rw\n[] {a}\n"},
      {"quoted fields keep separators", "\"x,y\nz\",w", false, false, false, "|9|0|1x2\n/1/rw\n/1/rw\n[] {x,y\rz} {w}\n"},
      {"titles and row names", ",\"A\",\"B\"\n\"r1\",1,2\n\"r2\",3,4", false, true, true,
       "|9|0|2x2\nA/2/rw\nB/2/rw\n[r1] {1} {2}\n[r2] {3} {4}\n", ColumnType::Integer},
      {"fields beyond the columns are ignored", "a\nb,c", false, false, false, "|9|0|2x1\n/1/rw\n[] {a}\n[] {b}\n"},
      {"escapes decoded once", "\"&amp;lt; \\\\n \\, &quot;\"", false, false, false,
       "|9|0|1x1\n/1/rw\n[] {&lt; \\n , \"}\n"},
      {"separator characters in a field are no separators", "a\xEF\xB7\x90" "b\xEF\xB7\x91" "c", false, false, false,
       "|9|0|1x1\n/1/rw\n[] {a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c}\n"},
      {"unmatched quote", "\"abc,def\nghi", false, false, false, "|9|0|1x1\n/1/rw\n[] {abc,def\rgh}\n"},
      {"nothing", "", false, false, false, "|9|0|0x1\n/1/rw\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZRTable table;
    table.importCSV(u16(c.csv), c.defaultType, c.typeRow, c.rowNames, c.titleRow);
    EXPECT_EQ(describe(table), c.expected);
  }
}

// A full export with the type row, row names and title row, then a load with all three flags on.
// It checks titles, types, row titles and every cell against the source.
TEST(TableCsv, ExportedFileImportsBackUnchanged) {
  TempDir dir;
  auto table = everyTypeTable();
  std::string path = dir.str() + "/every.csv";
  table->exportCSV(u16(path), true, true, true);
  ZRTable loaded;
  // Integer is passed as the default type, but the type row must override it, because the column
  // types are compared below.
  ASSERT_TRUE(loaded.loadCSV(u16(path), ColumnType::Integer, true, true, true));
  ASSERT_EQ(loaded.numberOfRows(), table->numberOfRows());
  ASSERT_EQ(loaded.numberOfColumns(), table->numberOfColumns());
  for (int c = 0; c < table->numberOfColumns(); ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(units(loaded.columnTitle(c)), units(table->columnTitle(c)));
    EXPECT_EQ(loaded.columnType(c), table->columnType(c));
    for (int r = 0; r < table->numberOfRows(); ++r) {
      EXPECT_EQ(cellText(loaded, r, c), cellText(*table, r, c)) << "row " << r;
      EXPECT_EQ(units(loaded.rowTitle(r)), units(table->rowTitle(r)));
    }
  }
  // A missing file makes loadCSV return false.
  EXPECT_FALSE(loaded.loadCSV(u16(dir.str() + "/missing.csv"), ColumnType::Text, true, true, true));
}

// The first cell is empty. It must be written as a quoted "" so the importer, which stops at the
// first empty record, still reads the second row.
TEST(TableCsv, OneEmptyTextColumnSurvivesExport) {
  TempDir dir;
  ZRTable table;
  table.setCellValue(1, 0, u16("after an empty cell"));
  std::string path = dir.str() + "/one.csv";
  table.exportCSV(u16(path), false, false, false);
  EXPECT_EQ(readFile(path), "\"\"\n\"after an empty cell\"");
  ZRTable loaded;
  ASSERT_TRUE(loaded.loadCSV(u16(path), ColumnType::Text, false, false, false));
  EXPECT_EQ(describe(loaded), describe(table));
}

// The TableTest fixture supplies `table`, and this alias gives the row-string tests their own
// suite name.
class RowStringTest : public TableTest {};

// A row string is the title, then each cell, each followed by a bar. Bars and backslashes inside
// them are escaped with a backslash.
TEST_F(RowStringTest, EscapesBarsAndBackslashes) {
  table->addColumnAtIndex(1, ColumnType::Text);
  table->setRowTitle(0, u16("a|b"));
  table->setCellValue(0, 0, u16("1"));
  table->setCellValue(0, 1, u16("x\\y"));
  utf16 out;
  table->getRowString(0, out);
  EXPECT_EQ(mirror(out), "a\\|b|1|x\\\\y|");

  // Row 1 equals the row count, so setRowString appends a row, and it unescapes back to the
  // original title and cells.
  table->setRowString(1, out.c_str());
  EXPECT_EQ(table->numberOfRows(), 2);
  EXPECT_EQ(mirror(table->rowTitle(1)), "a|b");
  EXPECT_EQ(cellText(*table, 1, 0), u"1");
  EXPECT_EQ(cellText(*table, 1, 1), u"x\\y");

  utf16 untouched(u"keep");
  // Row 2 does not exist, so getRowString leaves the output string as it was.
  table->getRowString(2, untouched);
  EXPECT_EQ(mirror(untouched), "keep");
}

// With no columns, only the escaped title and its trailing bar remain: the title t followed by a
// backslash gives the title, two backslashes and one bar.
TEST_F(RowStringTest, TableWithoutColumnsGivesTheTitleAndOneBar) {
  table->clear();
  table->setNumberOfRows(1);
  table->setRowTitle(0, u16("t\\"));
  utf16 out;
  table->getRowString(0, out);
  EXPECT_EQ(mirror(out), "t\\\\|");
}

// Each case starts from a three-column row titled "old" with cells a, b and c. Only the fields the
// text names change; an empty text changes nothing, not even the title.
TEST_F(RowStringTest, SetsTitleAndTheCellsItNames) {
  const struct {
    const char* text;
    const char* title;
    const char* cells[3];
  } cases[] = {
      {"T|1|2|", "T", {"1", "2", "c"}},
      {"T|1", "T", {"1", "b", "c"}},
      {"T|x\\|y|", "T", {"x|y", "b", "c"}},  // a removed backslash and a final bar name no further cell
      {"T|a\\", "T", {"a", "b", "c"}},
      {"|||", "", {"", "", "c"}},
      {"", "old", {"a", "b", "c"}},
  };
  // The table is rebuilt for each case so that earlier writes cannot leak into later ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    table = std::make_unique<ZRTable>();
    table->setNumberOfColumns(3);
    table->setRowTitle(0, u16("old"));
    const char* before[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) table->setCellValue(0, i, u16(before[i]));
    table->setRowString(0, u16(c.text).c_str());
    EXPECT_EQ(mirror(table->rowTitle(0)), c.title);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cellText(*table, 0, i), u16(c.cells[i]).c_str());
  }
}

// Only index numberOfRows (here 1) appends. Index 5, past the end, and index -1 are both ignored,
// so the count stays at 2.
TEST_F(RowStringTest, AddsTheRowAtTheEndOnly) {
  table->setRowString(1, u"new|x|");
  EXPECT_EQ(table->numberOfRows(), 2);
  EXPECT_EQ(cellText(*table, 1, 0), u"x");
  table->setRowString(5, u"far|y|");
  table->setRowString(-1, u"neg|z|");
  EXPECT_EQ(table->numberOfRows(), 2);
}

}  // namespace
}  // namespace tablestest
