// A table made for one test and deleted after it, with helpers to fill and read it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TextHelpers.h"
#include "ZRTable.h"

namespace tablestest {

inline std::u16string cellText(const IZRTable& table, int row, int column) {
  ITableCell* cell = table.cellValue(row, column);
  if (!cell) return u"<none>";
  utf16 out;
  cell->stringValue(out);
  return units(out);
}

class TableTest : public ::testing::Test {
 protected:
  // Gives the table `rows` rows, each titled "r<i>".
  void titledRows(int rows) {
    table->setNumberOfRows(rows);
    for (int i = 0; i < rows; ++i) table->setRowTitle(i, utf16(("r" + std::to_string(i)).c_str()));
  }

  std::unique_ptr<ZRTable> table = std::make_unique<ZRTable>();
};

}  // namespace tablestest
