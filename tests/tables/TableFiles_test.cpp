// Table XML files: the writer's exact bytes, round trips (plain and enciphered), the reader's rules, the version-0
// converter, and loads and saves that fail without losing anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TableFileIO.h"
#include "TableFilesSupport.h"

namespace tablestest {
namespace {

namespace fs = std::filesystem;
using zrtest::LogCapture;
using zrtest::readFile;
using zrtest::TempDir;

// Builds the table whose writer output must equal the golden fixture byte for byte. The cell "x,y"
// holds a comma and the name holds an ampersand and a quote, so the fixture also fixes how the
// writer escapes cell text and attribute text. Row 1 of the Text and Boolean columns is never set,
// so the fixture also shows how unset cells are written.
std::unique_ptr<ZRTable> goldenTable() {
  auto table = std::make_unique<ZRTable>();
  table->clear();
  table->addColumnAtIndex(0, ColumnType::Text);
  table->addColumnAtIndex(1, ColumnType::Integer);
  table->addColumnAtIndex(2, ColumnType::Real);
  table->addColumnAtIndex(3, ColumnType::Boolean);
  const char* titles[] = {"label", "count", "ratio", "on"};
  for (int i = 0; i < 4; ++i) table->setColumnTitle(i, u16(titles[i]));
  // describe() shows every column as read-only or "rw", so this flag must survive the golden file
  // for the read-back test to match.
  table->setColumnReadOnly(0, true);
  table->setNumberOfRows(2);
  table->setRowTitle(0, u16("first"));
  table->setRowTitle(1, u16("second"));
  table->setCellValue(0, 0, u16("x,y"));
  table->setCellValue(0, 1, 5);
  table->setCellValue(1, 1, -3);
  table->setCellValue(0, 2, 2.5);
  // Written with six decimals, so the read-back test expects this cell as "0.123457", not
  // "0.1234567".
  table->setCellValue(1, 2, 0.1234567);
  table->setCellValue(0, 3, 1);
  table->setTableName(u16("A&\"B"));
  return table;
}

// Runs the action under googletest's internal stdout capture and returns what it printed. The
// loaders print parser errors to standard output, and the failure tests compare those messages or
// keep them out of the test log.
std::string stdoutOf(const std::function<void()>& action) {
  ::testing::internal::CaptureStdout();
  action();
  return ::testing::internal::GetCapturedStdout();
}

// Attributes must start with a space. For example, xmlTable(" numCols=\"0\"", "") gives the XML
// declaration, a newline, then "<table numCols=\"0\">\n</table>\n".
std::string xmlTable(const std::string& tableAttributes, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<table" + tableAttributes + ">\n" + body + "</table>\n";
}

// Wraps one column in its own columns element. The text is that column's cells, separated by
// commas.
std::string column(const std::string& attributes, const std::string& text) {
  return "<columns><column" + attributes + ">" + text + "</column></columns>\n";
}

TEST(TableFileWriter, WritesTheGoldenFileByteForByte) {
  auto table = goldenTable();
  // The stream goes through mirror before it is compared with the raw bytes of the fixture.
  EXPECT_EQ(mirror(table->getFileStream()), readFile(zrtest::fixturePath("tables/golden.xml")));
}

TEST(TableFileWriter, ReadsTheGoldenFileBack) {
  auto table = goldenTable();
  ZRTable loaded;
  ASSERT_TRUE(loaded.loadUnecryptedTable(u16(zrtest::fixturePath("tables/golden.xml").string())));
  // describe() covers the name, flags, type, size, column titles, types and read-only flags, and
  // every row title and cell. Comparing it checks the whole table in one string.
  EXPECT_EQ(describe(loaded), describe(*table));
  EXPECT_EQ(cellText(loaded, 1, 2), u"0.123457");
}

TEST(TableFileRoundTrip, PlainFileKeepsEveryTypeAndText) {
  TempDir dir;
  auto table = everyTypeTable();
  // The expected tableSkew after loading is 0, so a skew of 5 does not come back through a save
  // and a load.
  table->setTableSkew(5);
  std::string path = dir.str() + "/every.xml";
  ASSERT_TRUE(table->saveTable(u16(path), false));
  ZRTable loaded;
  ASSERT_TRUE(loaded.loadUnecryptedTable(u16(path)));
  EXPECT_EQ(describe(loaded), describe(*table));
  EXPECT_EQ(loaded.tableSkew(), 0);
  // A successful save must leave no path + ".tmp" file beside the target.
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(TableFileRoundTrip, EncipheredFileKeepsEveryTypeAndText) {
  TempDir dir;
  auto table = everyTypeTable();
  std::string plain = mirror(table->getFileStream());
  // The second argument is extra white space enciphered with the text. The load must ignore it and
  // still match the table.
  std::string path = dir.write("every.table", encipher(plain, "\n\t  \r\n"));
  ZRTable loaded;
  ASSERT_TRUE(loaded.loadTable(u16(path)));
  EXPECT_EQ(describe(loaded), describe(*table));
}

TEST(TableFileRoundTrip, TextsXmlCannotHoldComeBackAsReplacementCharacters) {
  auto table = std::make_unique<ZRTable>();
  // The literal is split after each \x escape because a C++ \x escape swallows every hex digit
  // that follows it, so "\x01b" would be a single unit. U+0001, the noncharacter U+FFFF and the
  // lone surrogate U+D800 cannot appear in XML, and each must come back as U+FFFD.
  table->setCellValue(0, 0, utf16(u"a\x01" "b\xFFFF" "c\xD800"));
  table->setTableName(utf16(u"n\x02"));
  ZRTable loaded;
  // The writer's output goes straight to the buffer loader, with no file in between.
  ASSERT_TRUE(loaded.loadTableWithBuffer(utf16(table->getFileStream())));
  EXPECT_EQ(cellText(loaded, 0, 0), u"a\xFFFD" "b\xFFFD" "c\xFFFD");
  EXPECT_EQ(units(loaded.tableName()), u"n\xFFFD");
}

struct ReaderCase {
  const char* name;
  std::string xml;
  // As the cases show, the expected text is "name|flags|type|rowsxcols", then one "title/type/rw"
  // line per column, then one line per row with its title in brackets and each cell in braces.
  std::string expected;  // describe() of the loaded table
};

TEST(TableFileReader, ReadsEachRule) {
  // The cases fix the reader's rules. The defaults are flags 9, type 0 and one row. A backslash
  // before a comma keeps the comma, "\n" is a line break, a backslash before any other character
  // is dropped, and a trailing one is dropped too, so "a\,b,\n,x\q,end\" gives "a,b", a line
  // break, "xq" and "end". Empty or blank Integer and Boolean tokens give 0. A version from 0 up
  // to but not including 1 switches to quoted CSV. numCols pads the columns with Text or cuts
  // them.
  const ReaderCase cases[] = {
      {"no columns", xmlTable(" name=\"t\" numRows=\"2\" numCols=\"0\"", ""), "t|9|0|2x0\n[]\n[]\n"},
      {"row count defaults to 1", xmlTable(" numCols=\"0\"", ""), "|9|0|1x0\n[]\n"},
      {"escapes", xmlTable(" numRows=\"4\"", column(" type=\"1\"", "a\\,b,\\n,x\\q,end\\")),
       "|9|0|4x1\n/1/rw\n[] {a,b}\n[] {\n}\n[] {xq}\n[] {end}\n"},
      {"integer defaults", xmlTable(" numRows=\"3\"", column(" type=\"2\"", "1,,3")),
       "|9|0|3x1\n/2/rw\n[] {1}\n[] {0}\n[] {3}\n"},
      {"boolean defaults", xmlTable(" numRows=\"4\"", column(" type=\"4\"", "1,, ,")),
       "|9|0|4x1\n/4/rw\n[] {1}\n[] {0}\n[] {0}\n[] {0}\n"},
      {"type 0 is Text, types past 7 too",
       xmlTable(" numCols=\"2\"", "<columns><column type=\"0\">a</column><column type=\"9\">b</column></columns>"),
       "|9|0|1x2\n/1/rw\n/1/rw\n[] {a} {b}\n"},
      {"purchase table", xmlTable(" name=\"PurchaseTable\" flags=\"7\" tableType=\"1\" numCols=\"0\"", ""),
       "PurchaseTable|26|3|1x0\n[]\n"},
      {"flags 0 become 9 and type 0", xmlTable(" flags=\"0\" tableType=\"2\" numCols=\"0\"", ""), "|9|0|1x0\n[]\n"},
      {"flags kept", xmlTable(" flags=\"5\" tableType=\"2\" numCols=\"0\"", ""), "|5|2|1x0\n[]\n"},
      {"row titles by id",
       xmlTable(" numRows=\"2\" numCols=\"0\"", "<rows><row id=\"1\" name=\"b\"/><row id=\"0\" name=\"a&amp;\"/></rows>"),
       "|9|0|2x0\n[a&]\n[b]\n"},
      {"rows and columns count under any parent",
       xmlTable(" numCols=\"1\"", "<x><column type=\"2\">4</column></x><y><row id=\"0\" name=\"r\"/></y>"),
       "|9|0|1x1\n/2/rw\n[r] {4}\n"},
      {"version 0 converts", xmlTable(" version=\"0.5\" numRows=\"2\"", column(" type=\"1\"", "\"a,b\",c")),
       "|9|0|2x1\n/1/rw\n[] {a,b}\n[] {c}\n"},
      {"version 0 quoted line break",
       xmlTable(" version=\"0\" numRows=\"2\"", column(" type=\"1\"", "\"two\nlines\",x")),
       "|9|0|2x1\n/1/rw\n[] {two\nlines}\n[] {x}\n"},
      {"version 0 keeps ampersands and backslashes",
       xmlTable(" version=\"0\" numRows=\"2\"", column(" type=\"1\"", "A&amp;B,C:\\new")),
       "|9|0|2x1\n/1/rw\n[] {A&B}\n[] {C:\\new}\n"},
      {"version 0 empty tokens take the default",
       xmlTable(" version=\"0\" numRows=\"3\"", column(" type=\"2\"", "7,, ")), "|9|0|3x1\n/2/rw\n[] {7}\n[] {0}\n[] {0}\n"},
      {"version 1 does not convert", xmlTable(" version=\"1\" numRows=\"2\"", column(" type=\"1\"", "\"a,b\",c")),
       "|9|0|2x1\n/1/rw\n[] {\"a}\n[] {b\"}\n"},
      {"no version does not convert", xmlTable(" numRows=\"2\"", column(" type=\"1\"", "\"a,b\",c")),
       "|9|0|2x1\n/1/rw\n[] {\"a}\n[] {b\"}\n"},
      {"negative version does not convert", xmlTable(" version=\"-0.5\" numRows=\"2\"", column(" type=\"1\"", "\"a,b\",c")),
       "|9|0|2x1\n/1/rw\n[] {\"a}\n[] {b\"}\n"},
      {"numCols above the columns pads with Text", xmlTable(" numCols=\"3\"", column(" type=\"2\" name=\"n\"", "8")),
       "|9|0|1x3\nn/2/rw\n/1/rw\n/1/rw\n[] {8} {} {}\n"},
      {"numCols below the columns cuts",
       xmlTable(" numCols=\"1\"", "<columns><column type=\"2\">1</column><column type=\"2\">2</column></columns>"),
       "|9|0|1x1\n/2/rw\n[] {1}\n"},
      {"negative numRows is 0", xmlTable(" numRows=\"-4\" numCols=\"0\"", ""), "|9|0|0x0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZRTable table;
    // Each case logs into the capture, so warnings such as a column-count mismatch stay out of the
    // test log.
    LogCapture log;
    // Each case loads into a fresh table, so one case cannot leave anything behind for the next.
    ASSERT_TRUE(table.loadTableWithBuffer(u16(c.xml)));
    EXPECT_EQ(describe(table), c.expected);
  }
}

TEST(TableFileReader, ReportsAColumnCountThatDiffersFromTheColumns) {
  ZRTable table;
  LogCapture log;
  // No columns follow although numCols is 3. The load still succeeds and only logs the mismatch.
  ASSERT_TRUE(table.loadTableWithBuffer(u16(xmlTable(" name=\"t\" numCols=\"3\"", ""))));
  EXPECT_TRUE(log.contains("numCols is 3 but it has 0 columns")) << log.text();
}

TEST(TableFileReader, RefusesCountsItsTextCannotHold) {
  // Each of these counts asks for more rows, columns or cells than the document's text can hold,
  // for example 400 by 400 cells from 201 tokens. The load must be refused instead of sizing the
  // table from the counts.
  const std::string cases[] = {
      "<table numCols=\"999999999\"/>",
      "<table numRows=\"999999999\"/>",
      xmlTable(" numRows=\"100000\" numCols=\"0\"", ""),
      xmlTable(" numRows=\"400\" numCols=\"400\"", column(" type=\"1\"", std::string(200, ','))),
  };
  TempDir dir;
  for (const auto& text : cases) {
    // Each text is tried through both the buffer loader and the enciphered file loader, since both
    // must refuse it in the same way.
    for (bool enciphered : {false, true}) {
      SCOPED_TRACE(text + (enciphered ? " (enciphered)" : ""));
      auto table = everyTypeTable();
      // This snapshot is taken before the load. The refused load must leave describe() exactly as
      // it was.
      std::string before = describe(*table);
      LogCapture log;
      EXPECT_FALSE(enciphered ? table->loadTable(u16(dir.write("counts.table", encipher(text))))
                              : table->loadTableWithBuffer(u16(text)));
      EXPECT_EQ(describe(*table), before);
      EXPECT_TRUE(log.contains("are more than its")) << log.text();
    }
  }
}

TEST(TableFileReader, NamesWithTabsAndLineBreaksComeBackUnchanged) {
  ZRTable table;
  // Tabs, carriage returns and line breaks are stored in attributes and in cell text. All of them
  // must come back unchanged, not normalized as XML attribute values would be.
  table.setTableName(utf16(u"a\nb\tc\rd"));
  table.setRowTitle(0, utf16(u"r\nr"));
  table.setColumnTitle(0, utf16(u"c\t\r\n"));
  table.setCellValue(0, 0, utf16(u"cell\tkeeps\nthem"));
  ZRTable loaded;
  ASSERT_TRUE(loaded.loadTableWithBuffer(utf16(table.getFileStream())));
  EXPECT_EQ(units(loaded.tableName()), u"a\nb\tc\rd");
  EXPECT_EQ(units(loaded.rowTitle(0)), u"r\nr");
  EXPECT_EQ(units(loaded.columnTitle(0)), u"c\t\r\n");
  EXPECT_EQ(cellText(loaded, 0, 0), u"cell\tkeeps\nthem");
}

// A load that fails leaves the table exactly as it was.
struct FailureCase {
  const char* name;
  std::string text;
  // When this is empty the output is not checked. The column without a type fails without printing
  // a parser error.
  const char* message;  // expected on standard output, or empty
};

TEST(TableFileReader, FailedLoadsLeaveTheTableUnchanged) {
  std::string golden = readFile(zrtest::fixturePath("tables/golden.xml"));
  const FailureCase cases[] = {
      {"malformed", "<?xml version=\"1.0\"?>\n<table>\n<rows>\n</table>\n",
       "TableParser Error: mismatched tag at line 4\n\n"},
      {"truncated in a column", golden.substr(0, golden.find("5,-3") + 2), "TableParser Error: "},
      {"truncated after the rows", golden.substr(0, golden.find("<columns>")), "TableParser Error: "},
      {"not XML", "just text", "TableParser Error: syntax error at line 1"},
      {"empty", "", "TableParser Error: no element found at line 1"},
      {"column without a type", xmlTable(" numCols=\"2\"", "<columns><column type=\"2\">1</column>"
                                                             "<column name=\"x\">2</column></columns>"),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = everyTypeTable();
    std::string before = describe(*table);
    bool loaded = true;
    // The lambda writes into loaded, which starts true. The failure check therefore cannot pass
    // just by default.
    std::string out = stdoutOf([&] { loaded = table->loadTableWithBuffer(u16(c.text)); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(describe(*table), before);
    // rfind from position 0 is a starts-with test. Only the start of the message is fixed, because
    // the rest, such as the line number, varies.
    if (*c.message) EXPECT_EQ(out.rfind(c.message, 0), 0u) << out;
  }
}

TEST(TableFileReader, FailedFileLoadsKeepTheTableAndRememberThePath) {
  TempDir dir;
  std::string golden = readFile(zrtest::fixturePath("tables/golden.xml"));
  std::string enciphered = encipher(golden);
  const struct {
    const char* name;
    std::string bytes;  // written to the file, unless the file is to be missing
    // This is true for cases read through loadTable and false for those read through
    // loadUnecryptedTable.
    bool enciphered;
  } cases[] = {
      {"missing file", "", true},
      {"not whole blocks", enciphered.substr(0, enciphered.size() - 3), true},
      {"garbage", std::string(64, 'g'), true},
      {"truncated cipher text", enciphered.substr(0, 64), true},
      {"plain file read as enciphered", golden, true},
      {"missing plain file", "", false},
      {"truncated plain file", golden.substr(0, 120), false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file name, so a file created by the save of one case cannot affect a
    // later case.
    std::string path = dir.str() + "/case" + std::to_string(n++);
    // Cases with no bytes leave the path absent, which makes them the missing-file cases.
    if (!c.bytes.empty()) dir.write(fs::path(path).filename(), c.bytes);
    auto table = everyTypeTable();
    std::string before = describe(*table);
    LogCapture log;
    bool loaded = true;
    stdoutOf([&] { loaded = c.enciphered ? table->loadTable(u16(path)) : table->loadUnecryptedTable(u16(path)); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(describe(*table), before);
    // The path is remembered even so: a save without a path goes there.
    table->saveTable(utf16(), false);
    EXPECT_TRUE(fs::exists(path));
  }
}

TEST(TableFileReader, EncipheredFileIsTrimmedAndEndsAtItsFirstZeroByte) {
  TempDir dir;
  std::string golden = readFile(zrtest::fixturePath("tables/golden.xml"));
  ZRTable expected;
  ASSERT_TRUE(expected.loadTableWithBuffer(u16(golden)));
  // The first filler is every kind of ASCII white space, which must be trimmed. The second starts
  // with a zero byte; its length 9 is given because the const char* constructor would stop at the
  // zero. The text ends there, so the garbage after it is never parsed.
  for (const std::string& filler : {std::string(" \t\n\v\f\r "), std::string("\0garbage<", 9)}) {
    std::string path = dir.write("filled.table", encipher(golden, filler));
    ZRTable table;
    EXPECT_TRUE(table.loadTable(u16(path)));
    EXPECT_EQ(describe(table), describe(expected));
  }
}

// A table of every type over thousands of rows: its file is deciphered on several threads while it is parsed, and
// its columns are read side by side.
std::unique_ptr<ZRTable> largeTable() {
  // This table has 12000 rows. Each row takes one of the awkward texts in turn, so every kind of
  // difficult text appears many times across the file.
  auto table = everyTypeTable();
  const auto& texts = awkwardTexts();
  const int rows = 12000;
  table->setNumberOfRows(rows);
  for (int row = 0; row < rows; ++row) {
    const std::string& text = texts[size_t(row) % texts.size()];
    table->setRowTitle(row, u16("row " + std::to_string(row)));
    // Adding "," and the row number means every Text cell needs comma escaping, and no two cells
    // are equal.
    table->setCellValue(row, 0, u16(text + "," + std::to_string(row)));
    // The values run from -5000 at row 0 to 438963 at row 11999, so both signs appear.
    table->setCellValue(row, 1, row * 37 - 5000);
    table->setCellValue(row, 2, row * 0.001 - 3.25);
    table->setCellValue(row, 3, row % 2);
    // The % is applied before the multiplication, so the values cycle through 0, 0.5, … up to
    // 359.5.
    table->setCellValue(row, 4, row % 720 * 0.5);
    table->setCellValue(row, 5, u16("img\\" + std::to_string(row % 97) + ".png"));
    table->setCellValue(row, 6, u16(text));
  }
  return table;
}

TEST(TableFileReader, LargeEncipheredFilesAreReadWhileTheyAreDeciphered) {
  TempDir dir;
  auto table = largeTable();
  std::string plain = mirror(table->getFileStream());
  // The file must be over 1 MiB (1 << 20 bytes). Only a file this large is deciphered in pieces
  // while it is parsed, which is the path this test covers.
  ASSERT_GT(plain.size(), size_t(1) << 20) << "large enough for the deciphering to be shared out";
  // White space and a zero byte that fall across the pieces the file is deciphered and parsed in.
  const std::string blanks(300000, ' ');
  // The second filler is 10 bytes: a zero byte, then text that must never be parsed, placed
  // between two runs of spaces.
  for (const std::string& filler : {blanks + "\n\r\t", blanks + std::string("\0<garbage>", 10) + blanks}) {
    std::string path = dir.write("large.table", encipher(plain, filler));
    ZRTable loaded;
    ASSERT_TRUE(loaded.loadTable(u16(path)));
    EXPECT_EQ(describe(loaded), describe(*table));
  }
}

// The parser is given the same text whether the file is deciphered first or while it is parsed: a document that
// does not end reports the same line.
TEST(TableFileReader, LargeEncipheredFilesReportTheLineOfTheirTrimmedText) {
  TempDir dir;
  std::string plain = mirror(largeTable()->getFileStream());
  // The text is cut right after the last "</columns>", so it never closes the table. Because it
  // ends in text rather than white space, trimming cannot move the line where the parser gives up.
  plain.resize(plain.rfind("</columns>") + std::string("</columns>").size());  // ends in text, not white space
  ZRTable whole;
  std::string expected = stdoutOf([&] { EXPECT_FALSE(whole.loadTableWithBuffer(u16(plain))); });
  ASSERT_NE(expected.find("TableParser Error"), std::string::npos) << expected;
  // The 200000 trailing line breaks are trimmed before parsing. If they were not, the streamed
  // load would report a later line than the buffer load.
  std::string path = dir.write("unfinished.table", encipher(plain, std::string(200000, '\n')));
  ZRTable streamed;
  EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(streamed.loadTable(u16(path))); }), expected);
}

// Columns are read as soon as the next one begins, while the rest of the file is parsed. Whatever the file holds
// after them, the enciphered load ends as loading the same text from a buffer does, and a refused file leaves the
// table unchanged.
TEST(TableFileReader, LargeEncipheredFilesLoadAsTheirText) {
  TempDir dir;
  const std::string plain = mirror(largeTable()->getFileStream());
  // Replaces the first match only. A missing match fails the test and returns the text unchanged,
  // so the case still runs.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = plain;
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  // The inserted cases are placed before the last column, so at least one real column follows
  // them.
  const size_t lastColumn = plain.rfind("<column ");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"version 0, whose columns are upgraded", replaced("version=\"1.000000\"", "version=\"0.5\"")},
      {"a column that cannot be made, after the others",
       plain.substr(0, lastColumn) + "<column id=\"9\" type=\"-1\">1,2</column>\n" + plain.substr(lastColumn)},
      {"text after a deeper column, which joins the column before it",
       plain.substr(0, lastColumn) + "<x><column type=\"2\">5</column>,7</x>" + plain.substr(lastColumn)},
      {"rows after the columns", replaced("</columns>", "</columns><rows><row id=\"3\" name=\"late\"/></rows>")},
      {"no end", plain.substr(0, plain.rfind("</columns>"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZRTable expected;
    // Both tables start with the same name, so a refused load shows as an unchanged "before" in
    // both descriptions.
    expected.setTableName(u16("before"));
    ZRTable loaded;
    loaded.setTableName(u16("before"));
    bool loadedFromBuffer = false;
    stdoutOf([&] { loadedFromBuffer = expected.loadTableWithBuffer(u16(c.text)); });
    std::string path = dir.write("large.table", encipher(c.text));
    // The enciphered load must give the same result, success or failure, as the buffer load, and
    // must leave the same table behind.
    stdoutOf([&] { EXPECT_EQ(loaded.loadTable(u16(path)), loadedFromBuffer); });
    EXPECT_EQ(describe(loaded), describe(expected));
  }
}

TEST(TableFileReader, PlainFileEndsAtItsFirstZeroByte) {
  TempDir dir;
  std::string golden = readFile(zrtest::fixturePath("tables/golden.xml"));
  // The six bytes are a zero and "<junk". The plain loader must stop at the zero, or the trailing
  // "<junk" would break the document.
  std::string path = dir.write("nul.xml", golden + std::string("\0<junk", 6));
  ZRTable table;
  EXPECT_TRUE(table.loadUnecryptedTable(u16(path)));
  EXPECT_EQ(table.numberOfColumns(), 4);
}

TEST(TableFileSave, EmptyPathSavesToTheFileLastLoaded) {
  TempDir dir;
  // The file is enciphered, but the save below is plain XML over the same path. That is why it is
  // read back with loadUnecryptedTable.
  std::string path = dir.write("game.table", encipher(readFile(zrtest::fixturePath("tables/golden.xml"))));
  ZRTable table;
  ASSERT_TRUE(table.loadTable(u16(path)));
  table.setCellValue(0, 1, 41);
  // An empty path with false, meaning XML rather than JSON, saves to the file most recently
  // loaded.
  ASSERT_TRUE(table.saveTable(utf16(), false));
  ZRTable again;
  ASSERT_TRUE(again.loadUnecryptedTable(u16(path)));
  EXPECT_EQ(cellText(again, 0, 1), u"41");
}

TEST(TableFileSave, FailedSaveReportsFailureAndKeepsTheOldFile) {
  TempDir dir;
  LogCapture log;
  auto table = goldenTable();
  EXPECT_FALSE(table->saveTable(u16(dir.str() + "/missing/folder/t.xml"), false));
  EXPECT_TRUE(log.contains("cannot save")) << log.text();

  // A folder in the file's place cannot be replaced: nothing is written and nothing is left beside it.
  fs::create_directory(dir.path() / "taken");
  dir.write("taken/inside", "kept");
  EXPECT_FALSE(table->saveTable(u16(dir.str() + "/taken"), false));
  EXPECT_EQ(readFile(dir.path() / "taken/inside"), "kept");
  EXPECT_FALSE(fs::exists(dir.path() / "taken.tmp"));

  // This table was only built, never loaded, so an empty path has nowhere to go.
  EXPECT_FALSE(table->saveTable(utf16(), false)) << "nothing loaded, so no path";
}

TEST(TableFileSave, NeverWritesIntoTheResourceFolder) {
  TempDir bundle;
  std::string original = bundle.write("game.table", encipher(readFile(zrtest::fixturePath("tables/golden.xml"))));
  fs::create_directory(bundle.path() / "sub");
  // While the scope lives, the bundle directory stands as the resource folder that saves must
  // refuse.
  BundleScope scope(bundle.str());
  ZRTable table;
  ASSERT_TRUE(table.loadTable(u16(original)));
  LogCapture log;
  // The four paths are the empty path (which falls back to the loaded file), the loaded file
  // itself, a new file, and a path through "sub/.." that still lands inside the folder. All four
  // are refused, so the check works on the resolved location.
  for (const std::string& path : {std::string(), original, bundle.str() + "/new.xml",
                                   bundle.str() + "/sub/../sub/new.xml"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(table.saveTable(u16(path), false));
  }
  EXPECT_TRUE(log.contains("inside the game's resource folder")) << log.text();
  // Each refused save leaves the loaded table as it was, still with 4 columns.
  EXPECT_EQ(table.numberOfColumns(), 4);
  ZRTable again;
  EXPECT_TRUE(again.loadTable(u16(original))) << "the enciphered file is untouched";
  EXPECT_FALSE(fs::exists(bundle.path() / "new.xml"));
  EXPECT_FALSE(fs::exists(bundle.path() / "sub/new.xml"));

  TempDir elsewhere;
  // The same table saves normally outside the resource folder, so the refusals come from the
  // location alone.
  EXPECT_TRUE(table.saveTable(u16(elsewhere.str() + "/t.xml"), false));
}

TEST(TableFileSave, JsonSaveWritesTheJsonForm) {
  TempDir dir;
  auto table = goldenTable();
  std::string path = dir.str() + "/t.json";
  ASSERT_TRUE(table->saveTable(u16(path), true));
  // true selects JSON, and the file must hold exactly the output of getFileStreamJSON.
  EXPECT_EQ(readFile(path), mirror(table->getFileStreamJSON()));
}

// The directory must be non-empty and end in "/", and the path is plain concatenation plus ".xml".
// Names whose ".." steps leave the directory, such as "../x" or "a/../../x", are rejected. ".."
// alone gives "/save/...xml" and "/etc/x" gives "/save//etc/x.xml", which both stay inside. A name
// with a zero byte is rejected.
TEST(TableFileHelpers, TableNamesStayInsideTheirFolder) {
  LogCapture log;
  const struct {
    std::string directory, name;
    bool accepted;
  } cases[] = {
      {"/save/", "slot1", true},       {"/save/", "sub/slot", true},    {"/save/", "a/../b", true},
      {"/save/", "..", true},          {"/save/", "../x", false},       {"/save/", "a/../../x", false},
      {"/save/", "/etc/x", true},      {"/save", "x", false},           {"", "x", false},
      {"rel/", "../../x", false},      {"/save/", std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory + " + " + c.name);
    auto path = zr::tables::tableFileInDirectory(c.directory, c.name);
    EXPECT_EQ(path.has_value(), c.accepted);
    if (path) EXPECT_EQ(*path, c.directory + c.name + ".xml");
  }
}

}  // namespace
}  // namespace tablestest

namespace tablestest {
namespace {

// The demo ships its path grid enciphered; it must stay the enciphering of its plain source.
TEST(DemoTable, IsTheEncipheringOfItsSource) {
  const std::string demo = ZR_DEMO_BUNDLE;
  uint8_t demoKey[ZRCrypto::kGameKeyLength];
  ZRCrypto::makeGameKey(1001, 42, ZRCrypto::defaultGameKeyText(), demoKey);  // the ids of its Info.plist
  std::string enciphered = zrtest::readFile(demo + "/path.table");
  // decrypt returns a buffer that the caller frees with free, so the unique_ptr uses free as its
  // deleter.
  std::unique_ptr<uint8_t, decltype(&free)> plain(ZRCrypto::decrypt(enciphered.data(), enciphered.size(), demoKey),
                                                  free);
  ASSERT_TRUE(plain);
  std::string source = zrtest::readFile(demo + "/src/path.table.xml");
  // The plain text is read over the whole enciphered length. It must start with the source, and
  // every byte after it must be a space.
  std::string text(reinterpret_cast<const char*>(plain.get()), enciphered.size());
  EXPECT_EQ(text.substr(0, source.size()), source);
  EXPECT_EQ(text.find_first_not_of(' ', source.size()), std::string::npos);

  ZRTable table;
  // The source itself must load, giving the 6 by 8 grid.
  ASSERT_TRUE(table.loadTableWithBuffer(u16(source)));
  EXPECT_EQ(table.numberOfRows(), 6);
  EXPECT_EQ(table.numberOfColumns(), 8);
}

}  // namespace
}  // namespace tablestest
