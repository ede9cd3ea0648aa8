/*
 * Exercises the ZRTable API on the TableTest fixture, whose table starts with one row, one Text
 * column and a title entry for row 0. Cases cover defaults, adding, removing, swapping and
 * resizing columns and rows, where cells and row titles move together. They also cover clearing
 * and reset, name lookups, the table-type flag bit and column type names. Out-of-range indexes are
 * checked to be ignored or to answer empty values. The helper u copies a returned unit buffer into
 * a std::u16string so EXPECT_EQ compares contents rather than pointers.
 */
#include <gtest/gtest.h>

#include "TableFixture.h"

using tablestest::cellText;
using tablestest::TableTest;

namespace {

std::u16string u(const char16_t* text) { return std::u16string(text); }

}  // namespace

TEST_F(TableTest, NewTableDefaults) {
  EXPECT_EQ(table->numberOfRows(), 1);
  EXPECT_EQ(table->numberOfColumns(), 1);
  EXPECT_EQ(table->columnType(0), ColumnType::Text);
  EXPECT_EQ(cellText(*table, 0, 0), u"");
  // 9 is bits 1 and 8; bit 8 follows table type 0, as TableTypeDrivesFlagBit8 shows.
  EXPECT_EQ(table->flags(), 9u);
  EXPECT_EQ(table->tableType(), 0u);
  EXPECT_EQ(table->tableSkew(), 0);
  EXPECT_EQ(u(table->tableName()), u"");
  EXPECT_EQ(u(table->tableId()), u"");
  EXPECT_EQ(u(table->rowTitle(0)), u"");
  EXPECT_EQ(table->findRowNumberByName(utf16()), 0);  // row 0 has a title entry
  EXPECT_TRUE(table->isLoaded());
}

TEST_F(TableTest, AddColumnAtIndex) {
  // Each case uses its own fresh table, so the count starts at 1. Index 100 therefore means 1,
  // appending, and 101 means one past the end.
  struct Case {
    int index;  // relative to the column count when >= 100
    // Type 0 and the out-of-range 9 both make a Text column, while -1 is refused.
    int type;
    bool added;
    ColumnType made;
  } cases[] = {
      {100, 2, true, ColumnType::Integer},  // count: appends
      {101, 2, false, ColumnType::Undefined},
      {0, 0, true, ColumnType::Text},
      {0, 9, true, ColumnType::Text},
      {0, -1, false, ColumnType::Undefined},
      {-1, 1, false, ColumnType::Undefined},
      {0, 5, true, ColumnType::Angle},
      {0, 7, true, ColumnType::Sound},
  };
  for (const auto& c : cases) {
    ZRTable t;
    // Turns the encoded index into a real one, e.g. 101 on a one-column table gives 2.
    int index = c.index >= 100 ? t.numberOfColumns() + c.index - 100 : c.index;
    TableColumn* column = t.addColumnAtIndex(index, static_cast<ColumnType>(c.type));
    EXPECT_EQ(column != nullptr, c.added) << c.index << "/" << c.type;
    EXPECT_EQ(t.numberOfColumns(), c.added ? 2 : 1);
    if (!column) continue;
    EXPECT_EQ(t.columnAtIndex(index), column);
    EXPECT_EQ(t.columnType(index), c.made);
    // The new column is filled to the one existing row.
    EXPECT_EQ(column->cellCount(), 1);
  }
}

TEST_F(TableTest, RemoveAndReorderColumns) {
  table->addColumnAtIndex(1, ColumnType::Integer);
  table->addColumnAtIndex(2, ColumnType::Real);
  // The two columns are exchanged: Text, Integer, Real becomes Real, Integer, Text, so column 2 is
  // Text and column 0 Real.
  table->reorderColumns(0, 2);
  EXPECT_EQ(table->columnType(0), ColumnType::Real);
  EXPECT_EQ(table->columnType(2), ColumnType::Text);
  // Index 3 is past the three columns, so nothing moves.
  table->reorderColumns(0, 3);
  EXPECT_EQ(table->columnType(0), ColumnType::Real);
  table->removeColumnAtIndex(3);
  table->removeColumnAtIndex(-1);
  EXPECT_EQ(table->numberOfColumns(), 3);
  // Removing the Integer column leaves Real, Text, so Text is now at index 1.
  table->removeColumnAtIndex(1);
  EXPECT_EQ(table->numberOfColumns(), 2);
  EXPECT_EQ(table->columnType(1), ColumnType::Text);
}

TEST_F(TableTest, OutOfRangeColumnsAnswerEmpty) {
  // Index 1 is already out of range, as the fixture has one column.
  for (int column : {-1, 1, 50}) {
    EXPECT_EQ(table->columnAtIndex(column), nullptr);
    // std::as_const reaches the const overload, which must answer nullptr as well.
    EXPECT_EQ(std::as_const(*table).columnAtIndex(column), nullptr);
    EXPECT_EQ(table->columnType(column), ColumnType::Undefined);
    EXPECT_EQ(u(table->columnTitle(column)), u"");
    // An out-of-range column reads as read-only.
    EXPECT_TRUE(table->columnReadOnly(column));
    table->setColumnTitle(column, utf16(u"x"));
    table->setColumnReadOnly(column, false);
  }
  // Column 0 keeps its empty title and writable state, so the out-of-range setters above wrote
  // nowhere.
  EXPECT_EQ(u(table->columnTitle(0)), u"");
  EXPECT_FALSE(table->columnReadOnly(0));
  table->setColumnReadOnly(0, true);
  EXPECT_TRUE(table->columnReadOnly(0));
}

TEST_F(TableTest, AddRowShiftsCellsAndTitles) {
  // titledRows(3) leaves rows titled r0, r1 and r2, as the expected titles below show.
  titledRows(3);
  for (int row = 0; row < 3; ++row) table->setCellValue(row, 0, utf16(("c" + std::to_string(row)).c_str()));
  // The new row gets an empty cell and an empty title, and the rows below it move down by one.
  table->addRowAtIndex(1);
  ASSERT_EQ(table->numberOfRows(), 4);
  const std::u16string titles[] = {u"r0", u"", u"r1", u"r2"};
  const std::u16string cells[] = {u"c0", u"", u"c1", u"c2"};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(u(table->rowTitle(row)), titles[row]) << row;
    EXPECT_EQ(cellText(*table, row, 0), cells[row]) << row;
  }
  table->addRowAtIndex(4);  // equal to the count: appends
  EXPECT_EQ(table->numberOfRows(), 5);
  // With 5 rows, 6 is past the count and -1 is negative, so neither adds a row.
  table->addRowAtIndex(6);
  table->addRowAtIndex(-1);
  EXPECT_EQ(table->numberOfRows(), 5);
}

TEST_F(TableTest, RemoveRowShiftsCellsAndTitles) {
  titledRows(3);
  for (int row = 0; row < 3; ++row) table->setCellValue(row, 0, utf16(("c" + std::to_string(row)).c_str()));
  // Titles, cells and name lookups all move up by one, and r0 is gone with its row.
  table->removeRowAtIndex(0);
  ASSERT_EQ(table->numberOfRows(), 2);
  EXPECT_EQ(u(table->rowTitle(0)), u"r1");
  EXPECT_EQ(u(table->rowTitle(1)), u"r2");
  EXPECT_EQ(cellText(*table, 0, 0), u"c1");
  EXPECT_EQ(table->findRowNumberByName(utf16(u"r2")), 1);
  EXPECT_EQ(table->findRowNumberByName(utf16(u"r0")), -1);
  table->removeRowAtIndex(-1);
  // With two rows left, 3 is beyond the count and ignored.
  table->removeRowAtIndex(3);
  EXPECT_EQ(table->numberOfRows(), 2);
}

// The row count as the row takes the last row out of the count, with its title.
TEST_F(TableTest, RemovingTheRowAtTheCountDropsTheLastRow) {
  titledRows(3);
  // 3 equals the count here, and the row and title dropped are those of row 2.
  table->removeRowAtIndex(3);
  EXPECT_EQ(table->numberOfRows(), 2);
  EXPECT_EQ(u(table->rowTitle(1)), u"r1");
  EXPECT_EQ(table->findRowNumberByName(utf16(u"r2")), -1);

  table->clearRows();
  table->removeRowAtIndex(0);  // no rows: nothing
  EXPECT_EQ(table->numberOfRows(), 0);
}

TEST_F(TableTest, SetNumberOfRows) {
  table->addColumnAtIndex(1, ColumnType::Boolean);
  // Boolean cells are set by integer.
  table->setCellValue(0, 1, 1);
  // New rows get the column's empty value, "0" for Boolean and "" for Text, plus an empty title
  // entry.
  table->setNumberOfRows(3);
  ASSERT_EQ(table->numberOfRows(), 3);
  for (int row = 1; row < 3; ++row) {
    EXPECT_EQ(cellText(*table, row, 1), u"0");
    EXPECT_EQ(cellText(*table, row, 0), u"");
    EXPECT_EQ(u(table->rowTitle(row)), u"");
  }
  table->setRowTitle(2, utf16(u"two"));
  EXPECT_EQ(u(table->rowTitle(2)), u"two");  // the new rows have title entries
  // A negative count is ignored.
  table->setNumberOfRows(-1);
  EXPECT_EQ(table->numberOfRows(), 3);
  // Shrinking keeps row 0's value and drops the later rows with their titles, so "two" is no
  // longer found.
  table->setNumberOfRows(1);
  EXPECT_EQ(table->numberOfRows(), 1);
  EXPECT_EQ(table->columnAtIndex(1)->cellCount(), 1);
  EXPECT_EQ(cellText(*table, 0, 1), u"1");
  EXPECT_EQ(table->findRowNumberByName(utf16(u"two")), -1);
}

TEST_F(TableTest, SetNumberOfColumns) {
  // Added columns are Text.
  table->setNumberOfColumns(3);
  ASSERT_EQ(table->numberOfColumns(), 3);
  EXPECT_EQ(table->columnType(2), ColumnType::Text);
  table->setNumberOfColumns(-2);
  EXPECT_EQ(table->numberOfColumns(), 3);
  table->setNumberOfColumns(1);
  EXPECT_EQ(table->numberOfColumns(), 1);
  // Zero columns is allowed; with no column there is no cell to return.
  table->setNumberOfColumns(0);
  EXPECT_EQ(table->numberOfColumns(), 0);
  EXPECT_EQ(table->cellValue(0, 0), nullptr);
}

TEST_F(TableTest, ClearClearRowsAndReset) {
  titledRows(2);
  table->addColumnAtIndex(1, ColumnType::Integer);
  table->setTableName(utf16(u"n"));
  table->setTableId(utf16(u"id"));
  table->setFlags(26);
  table->setTableSkew(3);

  // clearRows drops every row and title but keeps the columns, now with no cells.
  table->clearRows();
  EXPECT_EQ(table->numberOfRows(), 0);
  EXPECT_EQ(table->numberOfColumns(), 2);
  EXPECT_EQ(table->columnAtIndex(1)->cellCount(), 0);
  EXPECT_EQ(table->findRowNumberByName(utf16(u"r0")), -1);

  // clear also drops the columns.
  table->clear();
  EXPECT_EQ(table->numberOfRows(), 0);
  EXPECT_EQ(table->numberOfColumns(), 0);

  // reset restores one row, one Text column and row 0's title entry, but keeps name, id, flags and
  // skew.
  table->reset();
  EXPECT_EQ(table->numberOfRows(), 1);
  EXPECT_EQ(table->numberOfColumns(), 1);
  EXPECT_EQ(table->columnType(0), ColumnType::Text);
  EXPECT_EQ(table->findRowNumberByName(utf16()), 0);
  EXPECT_EQ(u(table->tableName()), u"n");
  EXPECT_EQ(u(table->tableId()), u"id");
  EXPECT_EQ(table->flags(), 26u);
  EXPECT_EQ(table->tableSkew(), 3);
}

TEST_F(TableTest, RowTitlesChangeOnlyWhereAnEntryExists) {
  // The table has one row, so row 3 has no title entry to change and the title is not stored.
  table->setRowTitle(3, utf16(u"t"));
  EXPECT_EQ(u(table->rowTitle(3)), u"");
  EXPECT_EQ(table->findRowNumberByName(utf16(u"t")), -1);
  table->setRowTitle(0, utf16(u"first"));
  EXPECT_EQ(u(table->rowTitle(0)), u"first");
}

TEST_F(TableTest, NameLookups) {
  table->setRowTitle(0, utf16(u"abc"));
  table->setColumnTitle(0, utf16(u"abc"));
  table->addColumnAtIndex(1, ColumnType::Integer);
  table->setColumnTitle(1, utf16(u"Stra\u00DFe"));
  // Row and column lookups by name ignore case, folding U+1E9E to U+00DF as in
  // CaseInsensitiveComparison.
  EXPECT_EQ(table->findRowNumberByName(utf16(u"ABC")), 0);
  EXPECT_EQ(table->findColumnNumberByName(utf16(u"ABC")), 0);
  EXPECT_EQ(table->findColumnNumberByName(utf16(u"STRA\u1E9EE")), 1);
  // Names must match whole: "abcd" does not find "abc".
  EXPECT_EQ(table->findColumnNumberByName(utf16(u"abcd")), -1);
  EXPECT_EQ(table->columnWithName(utf16(u"ABC")), nullptr);  // unit by unit
  EXPECT_EQ(table->columnWithName(utf16(u"abc")), table->columnAtIndex(0));
}

TEST_F(TableTest, TableTypeDrivesFlagBit8) {
  struct Case {
    TableType type;
    unsigned int flags;
  } cases[] = {{4, 9}, {3, 1}, {0, 9}, {7, 1}};
  for (const auto& c : cases) {
    table->setTableType(c.type);
    EXPECT_EQ(table->tableType(), c.type);
    EXPECT_EQ(table->flags(), c.flags) << c.type;
  }
}

TEST_F(TableTest, ColumnTypeNames) {
  const std::u16string names[] = {u"Undefined", u"Text", u"Integer", u"Real", u"Boolean", u"Angle", u"Image", u"Sound"};
  for (int type = 0; type <= 7; ++type) {
    // Names follow the enum's order from 0 to 7.
    EXPECT_EQ(u(table->columnTypeName(static_cast<ColumnType>(type))), names[type]);
  }
  // Values outside 0 to 7 have no name.
  EXPECT_EQ(u(table->columnTypeName(static_cast<ColumnType>(8))), u"");
  EXPECT_EQ(u(table->columnTypeName(static_cast<ColumnType>(-1))), u"");
}
