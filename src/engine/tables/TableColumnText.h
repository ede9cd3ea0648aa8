// A column's cells as one text, the form table files keep them in.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "TableColumns.h"

namespace zr::tables {

// Sets cells 0, 1, 2, … of the column from a column text (UTF-8): a comma ends a cell; a backslash followed by
// 'n', 'r' or 't' is a line feed, carriage return or tab, followed by any other character that character, and at
// the very end nothing. A cell that is empty or a single space takes the default text of the column's type.
void readColumnText(TableColumn& column, std::string_view text);

// The cells of a column text read before their column exists, for a column of a given type: reading needs nothing
// but the text, so the columns of a file can be read side by side on several threads and handed over later.
class ColumnCells {
 public:
  ColumnCells() = default;
  ColumnCells(ColumnType type, std::string_view text);

  // Gives the cells to `column` as readColumnText would set them; false, leaving the column as it is, when the
  // column is not of the type the cells were read for.
  bool moveInto(TableColumn& column);
  // Whether cells were read (a default-made ColumnCells holds none).
  bool isRead() const { return m_type != ColumnType::Undefined; }

 private:
  ColumnType m_type = ColumnType::Undefined;
  std::variant<std::vector<TableIntCell>, std::vector<TableRealCell>, std::vector<TableStringCell>> m_cells;
};

}  // namespace zr::tables
