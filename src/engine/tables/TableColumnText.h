// A column's cells as one text, the form table files keep them in.
#pragma once

#include <string>

#include "TableColumns.h"

namespace zr::tables {

// Sets cells 0, 1, 2, … of the column from a column text (UTF-8): a comma ends a cell; a backslash followed by
// 'n', 'r' or 't' is a line feed, carriage return or tab, followed by any other character that character, and at
// the very end nothing. A cell that is empty or a single space takes the default text of the column's type.
void readColumnText(TableColumn& column, const std::string& text);

}  // namespace zr::tables
