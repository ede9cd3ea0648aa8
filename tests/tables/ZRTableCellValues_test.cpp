/*
 * Tests ZRTable's cell-level behaviour on the fixture's one-row, one-Text-column table: which rows
 * and columns cellValue and setCellValue accept, and which typed writes each column type takes. It
 * also checks the XML and JSON escaping of single cells, column type changes that go through each
 * cell's text, and copyTableData. MeddlingTable runs a callback after every text write, so the
 * last two tests can change a table in the middle of setColumnType or copyTableData and check that
 * the operation copes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TableFixture.h"

using tablestest::cellText;
using tablestest::TableTest;
using tablestest::units;

namespace {

// Columns 0..3: Text, Integer, Real, Boolean.
void mixedColumns(ZRTable& table) {
  // Inserting at 1, 2 and 3 after the fixture's Text column 0 gives the order Text, Integer, Real,
  // Boolean.
  table.addColumnAtIndex(1, ColumnType::Integer);
  table.addColumnAtIndex(2, ColumnType::Real);
  table.addColumnAtIndex(3, ColumnType::Boolean);
}

}  // namespace

TEST_F(TableTest, CellValueBounds) {
  ITableCell* next = table->cellValue(1, 0);  // the row count: the next row's cell, made on demand
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->kind(), 2);
  EXPECT_EQ(cellText(*table, 1, 0), u"");
  EXPECT_EQ(table->numberOfRows(), 1);
  // Only the row equal to the count gets an on-demand cell, and reading that cell does not add a
  // row. Row 2, two past the end, gives null.
  EXPECT_EQ(table->cellValue(2, 0), nullptr);
  EXPECT_EQ(table->cellValue(-1, 0), nullptr);
  EXPECT_EQ(table->cellValue(0, 1), nullptr);
  EXPECT_EQ(table->cellValue(0, -1), nullptr);
}

TEST_F(TableTest, SetCellValueText) {
  mixedColumns(*table);
  struct Case {
    int row;
    int column;
    const char16_t* text;
    bool result;
    std::u16string stored;
  } cases[] = {
      {0, 0, u"hello", true, u"hello"}, {0, 1, u"12abc", true, u"12"}, {0, 2, u"2.5", true, u"2.500000"},
      {0, 3, u"FALSE", true, u"0"},     {0, 4, u"x", false, u""},      {-1, 0, u"x", false, u""},
      {0, -1, u"x", false, u""},        {2, 0, u"x", false, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table->setCellValue(c.row, c.column, utf16(c.text)), c.result) << c.row << "," << c.column;
    if (c.result) {
      EXPECT_EQ(cellText(*table, c.row, c.column), c.stored);
    }
  }
  // Refused writes and in-range writes leave the row count at 1.
  EXPECT_EQ(table->numberOfRows(), 1);
}

TEST_F(TableTest, WritingOnePastTheLastRowAppendsARow) {
  table->setRowTitle(0, utf16(u"top"));
  EXPECT_TRUE(table->setCellValue(1, 0, utf16(u"x")));
  EXPECT_EQ(table->numberOfRows(), 2);
  EXPECT_EQ(cellText(*table, 1, 0), u"x");
  EXPECT_EQ(std::u16string(table->rowTitle(1)), u"");
  EXPECT_EQ(std::u16string(table->rowTitle(0)), u"top");
  // Row 3 is two past the last row of two, so the write is refused and no row is added.
  EXPECT_FALSE(table->setCellValue(3, 0, utf16(u"y")));
  EXPECT_EQ(table->numberOfRows(), 2);
}

TEST_F(TableTest, TypedWritesNeedAMatchingColumn) {
  mixedColumns(*table);
  table->addColumnAtIndex(4, ColumnType::Angle);
  struct Case {
    int column;
    bool intResult;
    bool realResult;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, false}, {4, false, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(table->setCellValue(0, c.column, 5), c.intResult) << c.column;
    EXPECT_EQ(table->setCellValue(0, c.column, 1.25), c.realResult) << c.column;
  }
  EXPECT_EQ(cellText(*table, 0, 0), u"");
  EXPECT_EQ(cellText(*table, 0, 1), u"5");
  EXPECT_EQ(cellText(*table, 0, 3), u"5");  // a Boolean cell keeps the integer it is given
  EXPECT_EQ(cellText(*table, 0, 2), u"1.250000");
  EXPECT_EQ(cellText(*table, 0, 4), u"1.250000");

  // A refused write adds no row, and a typed write one past the last row appends one.
  EXPECT_FALSE(table->setCellValue(1, 0, 7));
  EXPECT_EQ(table->numberOfRows(), 1);
  EXPECT_TRUE(table->setCellValue(1, 1, 7));
  EXPECT_EQ(table->numberOfRows(), 2);
  EXPECT_FALSE(table->setCellValue(3, 1, 7));
  EXPECT_FALSE(table->setCellValue(-1, 2, 1.0));
}

TEST_F(TableTest, EscapedCellValues) {
  mixedColumns(*table);
  table->setCellValue(0, 0, utf16(u"a,\"b\""));
  table->setCellValue(0, 1, 42);
  utf16 out(u"stale");
  // The XML form escapes the comma with a backslash and the quotes as &quot;; the JSON form leaves
  // the comma alone and backslash-escapes the quotes.
  EXPECT_EQ(std::u16string(table->xmlCellValue(out, 0, 0)), u"a\\,&quot;b&quot;");
  EXPECT_EQ(std::u16string(table->jsonCellValue(out, 0, 0)), u"a,\\\"b\\\"");
  EXPECT_EQ(std::u16string(table->jsonCellValue(out, 0, 1)), u"42");

  out = utf16(u"stale");
  // Row 2 is two past the end and gives the text "BadRow"; column 5 gives "BadCol". For these
  // xmlCellValue returns null instead.
  EXPECT_EQ(std::u16string(table->jsonCellValue(out, 2, 0)), u"BadRow");
  EXPECT_EQ(std::u16string(table->jsonCellValue(out, 0, 5)), u"BadCol");
  EXPECT_EQ(std::u16string(table->jsonCellValue(out, -1, 0)), u"stale");  // no cell: out as it was
  EXPECT_EQ(std::u16string(table->jsonCellValue(out, 0, 4)), u"stale");
  EXPECT_EQ(units(out), u"stale");
  EXPECT_EQ(std::u16string(table->jsonCellValue(out, 1, 1)), u"0");  // the next row's new cell
  EXPECT_EQ(table->xmlCellValue(out, 2, 0), nullptr);
  EXPECT_EQ(table->xmlCellValue(out, 0, 5), nullptr);
}

TEST_F(TableTest, SetColumnTypeConvertsThroughText) {
  table->setNumberOfRows(3);
  table->setColumnTitle(0, utf16(u"amount"));
  table->setCellValue(0, 0, utf16(u"12"));
  table->setCellValue(1, 0, utf16(u"x"));
  table->addColumnAtIndex(1, ColumnType::Real);
  table->setCellValue(0, 1, 2.75);

  // Each cell goes through its text: "12" becomes 12, while "x" and the empty third row both
  // become 0. The title and the other column are kept.
  table->setColumnType(0, ColumnType::Integer);
  ASSERT_EQ(table->numberOfColumns(), 2);
  EXPECT_EQ(table->columnType(0), ColumnType::Integer);
  EXPECT_EQ(std::u16string(table->columnTitle(0)), u"amount");
  EXPECT_EQ(cellText(*table, 0, 0), u"12");
  EXPECT_EQ(cellText(*table, 1, 0), u"0");
  EXPECT_EQ(cellText(*table, 2, 0), u"0");
  EXPECT_EQ(table->columnType(1), ColumnType::Real);

  // 2.75 prints as "2.750000", and reading that as an integer keeps the leading digits, so 2
  // remains; turning it back into Text gives "2".
  table->setColumnType(1, ColumnType::Integer);
  EXPECT_EQ(cellText(*table, 0, 1), u"2");
  table->setColumnType(1, ColumnType::Text);
  EXPECT_EQ(cellText(*table, 0, 1), u"2");
}

TEST_F(TableTest, SetColumnTypeIgnoresWhatItCannotDo) {
  // A change to the same type, column 1 or -1 that does not exist, and a type value that is not a
  // member all leave the table unchanged.
  table->setCellValue(0, 0, utf16(u"keep"));
  table->setColumnType(0, ColumnType::Text);
  table->setColumnType(1, ColumnType::Integer);
  table->setColumnType(-1, ColumnType::Integer);
  table->setColumnType(0, static_cast<ColumnType>(-3));
  EXPECT_EQ(table->numberOfColumns(), 1);
  EXPECT_EQ(table->columnType(0), ColumnType::Text);
  EXPECT_EQ(cellText(*table, 0, 0), u"keep");
}

TEST_F(TableTest, CopyTableData) {
  ZRTable source;
  mixedColumns(source);
  source.setTableName(utf16(u"src"));
  source.setTableId(utf16(u"source id"));
  source.setFlags(26);
  source.setTableType(3);
  source.setTableSkew(4);
  source.setNumberOfRows(2);
  source.setRowTitle(1, utf16(u"second"));
  source.setColumnTitle(2, utf16(u"price"));
  source.setCellValue(0, 0, utf16(u"a"));
  source.setCellValue(1, 0, utf16(u"b"));
  source.setCellValue(1, 1, -4);
  source.setCellValue(0, 2, 0.5);
  source.setCellValue(1, 3, 1);

  // The destination's own id and extra Sound column must not survive: the copy takes the name,
  // flags, table type, columns, titles and cells from the source. The id stays "mine" and the skew
  // comes out 0, not the source's 4.
  table->setTableId(utf16(u"mine"));
  table->addColumnAtIndex(1, ColumnType::Sound);
  table->copyTableData(source);

  EXPECT_EQ(std::u16string(table->tableName()), u"src");
  EXPECT_EQ(table->flags(), source.flags());
  EXPECT_EQ(table->tableType(), 3u);
  EXPECT_EQ(std::u16string(table->tableId()), u"mine");
  EXPECT_EQ(table->tableSkew(), 0);
  ASSERT_EQ(table->numberOfColumns(), 4);
  ASSERT_EQ(table->numberOfRows(), 2);
  EXPECT_EQ(std::u16string(table->rowTitle(1)), u"second");
  EXPECT_EQ(std::u16string(table->columnTitle(2)), u"price");
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(table->columnType(column), source.columnType(column));
    for (int row = 0; row < 2; ++row) EXPECT_EQ(cellText(*table, row, column), cellText(source, row, column));
  }
}

TEST_F(TableTest, CopyingATableOntoItselfLeavesItAsItWas) {
  mixedColumns(*table);
  table->setTableName(utf16(u"self"));
  table->setCellValue(0, 0, utf16(u"text"));
  table->setCellValue(0, 1, 3);
  table->setRowTitle(0, utf16(u"row"));
  // Copying a table onto itself must not clear the data it is about to read.
  table->copyTableData(*table);
  EXPECT_EQ(table->numberOfColumns(), 4);
  EXPECT_EQ(table->numberOfRows(), 1);
  EXPECT_EQ(cellText(*table, 0, 0), u"text");
  EXPECT_EQ(cellText(*table, 0, 1), u"3");
  EXPECT_EQ(std::u16string(table->rowTitle(0)), u"row");
  EXPECT_EQ(std::u16string(table->tableName()), u"self");
}

namespace {

// Stands in for a subclass whose writes call out (as the scripts' tables do) to code that changes the table.
class MeddlingTable : public ZRTable {
 public:
  using ZRTable::setCellValue;
  bool setCellValue(int row, int column, const utf16& text) override {
    bool result = ZRTable::setCellValue(row, column, text);
    if (meddle) meddle(*this);
    return result;
  }
  // When set, runs after every text write to this table and may change the table or any other.
  std::function<void(ZRTable&)> meddle;
};

}  // namespace

// The meddler removes every column but the first while column 0 is being converted. The test needs
// one column left, that column Integer, and no null cell in any remaining row.
TEST(TableReentrancy, SetColumnTypeStopsWhenTheColumnsChangeUnderIt) {
  MeddlingTable table;
  table.setNumberOfRows(4);
  table.addColumnAtIndex(1, ColumnType::Text);
  table.meddle = [](ZRTable& t) {
    while (t.numberOfColumns() > 1) t.removeColumnAtIndex(1);  // takes the column being converted away
  };
  table.setColumnType(0, ColumnType::Integer);
  ASSERT_EQ(table.numberOfColumns(), 1);
  EXPECT_EQ(table.columnType(0), ColumnType::Integer);
  for (int column = 0; column < table.numberOfColumns(); ++column) {
    for (int row = 0; row < table.numberOfRows(); ++row) EXPECT_NE(table.cellValue(row, column), nullptr);
  }
}

// The meddler clears the source whenever the destination's text setCellValue runs. The test asks
// only that the copy finishes, that the source ends empty, and that the destination keeps at least
// one column.
TEST(TableReentrancy, CopyTableDataSurvivesASourceThatShrinks) {
  ZRTable source;
  source.addColumnAtIndex(1, ColumnType::Text);
  source.addColumnAtIndex(2, ColumnType::Text);
  source.setNumberOfRows(3);
  MeddlingTable table;
  table.meddle = [&source](ZRTable&) {
    source.clear();
  };
  table.copyTableData(source);
  EXPECT_EQ(source.numberOfColumns(), 0);
  EXPECT_GE(table.numberOfColumns(), 1);
}
