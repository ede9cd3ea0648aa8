#include "TableColumnText.h"

#include "TableUtil.h"

namespace zr::tables {

namespace {

char unescaped(char c) {
  switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return c;
  }
}

// On the column's own class, so that each cell is set without a virtual call: table files can be large.
template <class ColumnClass>
void fill(ColumnClass& column, const std::string& text) {
  using Cell = typename ColumnClass::CellType;
  const char* fallback = TableUtil::defaultUtf8Text(column.columnType());
  std::string cell;
  int row = 0;
  auto finish = [&] {
    if (cell.empty() || cell == " ") cell = fallback;
    static_cast<Cell*>(column.cellAtRowIndex(row++))->setUtf8Value(cell);
    cell.clear();
  };
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end) {
    const char* run = p;
    while (p != end && *p != ',' && *p != '\\') ++p;
    cell.append(run, p);
    if (p == end) break;
    if (*p++ == ',') {
      finish();
    } else if (p != end) {
      cell += unescaped(*p++);
    }
  }
  finish();
}

}  // namespace

void readColumnText(TableColumn& column, const std::string& text) {
  withColumnClass(column.columnType(), [&](auto* tag) {
    fill(static_cast<std::remove_pointer_t<decltype(tag)>&>(column), text);
  });
}

}  // namespace zr::tables
