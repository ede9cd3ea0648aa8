/*
 * Tests the table column classes. A column whose type belongs to its class starts with one cell,
 * and a non-const cellAtRowIndex grows the column to reach the row. Const reads outside the cells
 * return a static invalid cell of the class. Adds and removes ignore out-of-range indices, and
 * clearAll resets type, cells and title while clearData keeps type and title.
 */
#include <gtest/gtest.h>

#include "TableColumns.h"
#include "TextHelpers.h"

TEST(TableColumns, NewColumnHoldsOneCellAndGrowsOnDemand) {
  TableIntColumn column(ColumnType::Integer);
  EXPECT_EQ(column.cellCount(), 1);
  EXPECT_EQ(column.title().size(), 0);
  EXPECT_FALSE(column.readOnly());
  // Asking for row 3 grows the column from one cell to four, each holding the default value.
  ITableCell* cell = column.cellAtRowIndex(3);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(column.cellCount(), 4);
  EXPECT_EQ(static_cast<TableIntCell*>(cell)->value(), 0);
  // A negative row gives null and adds nothing.
  EXPECT_EQ(column.cellAtRowIndex(-1), nullptr);
  EXPECT_EQ(column.cellCount(), 4);
}

TEST(TableColumns, ConstReadsOutOfRangeGiveTheInvalidCell) {
  const TableStringColumn text(ColumnType::Image);
  const TableIntColumn integer(ColumnType::Boolean);
  const TableRealColumn real(ColumnType::Angle);
  for (int row : {-1, 1, 100}) {
    // With one cell, row 1 is already past the end, like -1 and 100.
    EXPECT_EQ(text.cellAtRowIndex(row), &TableStringColumn::s_invalidCell);
    EXPECT_EQ(integer.cellAtRowIndex(row), &TableIntColumn::s_invalidCell);
    EXPECT_EQ(real.cellAtRowIndex(row), &TableRealColumn::s_invalidCell);
  }
  EXPECT_NE(text.cellAtRowIndex(0), &TableStringColumn::s_invalidCell);
  EXPECT_EQ(text.cellCount(), 1);  // reading never grows a const column
  // The invalid cells carry their class's base type, whatever type the reading column has.
  EXPECT_EQ(TableStringColumn::s_invalidCell.columnType(), ColumnType::Text);
  EXPECT_EQ(TableStringColumn::s_invalidCell.value().size(), 0);
  EXPECT_EQ(TableIntColumn::s_invalidCell.columnType(), ColumnType::Integer);
  EXPECT_EQ(TableIntColumn::s_invalidCell.value(), 0);
  EXPECT_EQ(TableRealColumn::s_invalidCell.columnType(), ColumnType::Real);
  EXPECT_EQ(TableRealColumn::s_invalidCell.value(), 0.0);
}

TEST(TableColumns, AddAndRemoveCells) {
  TableStringColumn column(ColumnType::Text);
  column.cellAtRowIndex(1)->setValue(utf16(u"b"));
  column.cellAtRowIndex(0)->setValue(utf16(u"a"));
  // Adding accepts indices from 0 to the cell count: 5 with two cells is ignored and 2 appends.
  column.addCellAtRowIndex(5);  // beyond the cell count
  EXPECT_EQ(column.cellCount(), 2);
  column.addCellAtRowIndex(-1);
  EXPECT_EQ(column.cellCount(), 2);
  column.addCellAtRowIndex(2);  // appends
  EXPECT_EQ(column.cellCount(), 3);
  // Inserting at 0 pushes "a" to row 1.
  column.addCellAtRowIndex(0);  // inserts before "a"
  ASSERT_EQ(column.cellCount(), 4);
  utf16 text;
  column.cellAtRowIndex(1)->stringValue(text);
  EXPECT_EQ(tablestest::units(text), u"a");

  // Index 4 equals the cell count, so nothing is removed.
  column.removeCellAtRowIndex(4);
  column.removeCellAtRowIndex(-1);
  EXPECT_EQ(column.cellCount(), 4);
  column.removeCellAtRowIndex(0);
  EXPECT_EQ(column.cellCount(), 3);
  column.cellAtRowIndex(0)->stringValue(text);
  EXPECT_EQ(tablestest::units(text), u"a");
}

TEST(TableColumns, ColumnsAddOnlyCellsOfTheirClass) {
  // An integer column typed Real starts empty and ignores adds, but a string column typed Integer
  // still starts with one cell.
  TableIntColumn realTyped(ColumnType::Real);
  EXPECT_EQ(realTyped.cellCount(), 0);
  realTyped.addCellAtRowIndex(0);
  EXPECT_EQ(realTyped.cellCount(), 0);
  TableRealColumn textTyped(ColumnType::Text);
  EXPECT_EQ(textTyped.cellCount(), 0);
  TableStringColumn integerTyped(ColumnType::Integer);
  EXPECT_EQ(integerTyped.cellCount(), 1);
}

TEST(TableColumns, CellsFollowTheColumnType) {
  TableIntColumn column(ColumnType::Boolean);
  // Cells created by growing parse text as booleans, so "FALSE" gives 0 and "yes" gives 1.
  column.cellAtRowIndex(2)->setValue(utf16(u"FALSE"));
  column.cellAtRowIndex(1)->setValue(utf16(u"yes"));
  EXPECT_EQ(static_cast<TableIntCell*>(column.cellAtRowIndex(2))->value(), 0);
  EXPECT_EQ(static_cast<TableIntCell*>(column.cellAtRowIndex(1))->value(), 1);
}

TEST(TableColumns, ClearAllRestoresTheClassType) {
  TableIntColumn column(ColumnType::Boolean);
  column.setTitle(utf16(u"flag"));
  column.cellAtRowIndex(4);
  column.clearAll();
  // clearAll turns the Boolean column back into an Integer one, with no cells and no title.
  EXPECT_EQ(column.columnType(), ColumnType::Integer);
  EXPECT_EQ(column.cellCount(), 0);
  EXPECT_EQ(column.title().size(), 0);

  TableRealColumn real(ColumnType::Angle);
  real.setTitle(utf16(u"a"));
  // clearData drops only the cells: the Angle type and the title stay.
  real.clearData();
  EXPECT_EQ(real.cellCount(), 0);
  EXPECT_EQ(real.columnType(), ColumnType::Angle);
  EXPECT_EQ(tablestest::units(real.title()), u"a");
}
