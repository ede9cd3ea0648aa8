// Reading and writing cells, column type changes and table copies.
//
// Operations that call other virtual operations (a subclass may report each of them to the scripts, which may
// change the table meanwhile) hold no column or cell across those calls: they look columns up again by index
// and stop when the table no longer has the shape they were working on.
#include "ZRTable.h"

#include <type_traits>

namespace {

using EscapedValue = void (ITableCell::*)(utf16&) const;

// The cell's own text setValue, called on its concrete class (which the column's type gives).
void setCellText(ColumnType type, ITableCell* cell, const utf16& text) {
  withColumnClass(type, [&](auto* tag) {
    using Cell = typename std::remove_pointer_t<decltype(tag)>::CellType;
    static_cast<Cell*>(cell)->Cell::setValue(text);
  });
}

const char16_t* escapedCellValue(const ZRTable& table, utf16& out, int row, int column, EscapedValue escape) {
  if (ITableCell* cell = table.cellValue(row, column)) (cell->*escape)(out);
  return out.c_str();
}

}  // namespace

const char16_t* ZRTable::jsonCellValue(utf16& out, int row, int column) const {
  if (row > m_rowCount) return u"BadRow";
  if (column > columnCount()) return u"BadCol";
  return escapedCellValue(*this, out, row, column, &ITableCell::jsonEscapedValue);
}

const char16_t* ZRTable::xmlCellValue(utf16& out, int row, int column) const {
  if (row > m_rowCount || column > columnCount()) return nullptr;
  return escapedCellValue(*this, out, row, column, &ITableCell::xmlEscapedValue);
}

template <class Cell>
Cell* ZRTable::cellOf(TableColumn& column, int row) {
  if constexpr (std::is_same_v<Cell, ITableCell>) {
    return growingCell(column, row);
  } else {
    return static_cast<Cell*>(static_cast<TableColumnOf<Cell>&>(column).TableColumnOf<Cell>::cellAtRowIndex(row));
  }
}

template <class Cell, class Rule>
Cell* ZRTable::cellForWrite(int row, int column) {
  if (row >= 0 && row < m_rowCount && isColumn(column)) [[likely]] {
    TableColumn& holder = *m_columns[column];
    return Rule::holdsType(holder.columnType()) ? cellOf<Cell>(holder, row) : nullptr;
  }
  return cellForAppend<Cell, Rule>(row, column);
}

// Writing one row past the last appends a row; the row's cell is then written like any other.
template <class Cell, class Rule>
Cell* ZRTable::cellForAppend(int row, int column) {
  auto fits = [&] { return row == m_rowCount && isColumn(column) && Rule::holdsType(columnType(column)); };
  if (!fits()) return nullptr;
  addRowAtIndex(row);
  if (row >= m_rowCount || !isColumn(column) || !Rule::holdsType(columnType(column))) return nullptr;
  return cellOf<Cell>(*m_columns[column], row);
}

// Observers receive the caller's text, not the cell's text after parsing.
bool ZRTable::setCellValue(int row, int column, const utf16& text) {
  ITableCell* cell = cellForWrite<ITableCell, TableStringCell>(row, column);
  if (!cell) return false;
  if (!m_observers.empty()) [[unlikely]] {
    setObservedCell(cell, row, column, text);
  } else {
    setCellText(m_columns[column]->columnType(), cell, text);
  }
  return true;
}

void ZRTable::setObservedCell(ITableCell* cell, int row, int column, const utf16& text) {
  utf16 oldText;
  cell->stringValue(oldText);
  cell->setValue(text);
  notifyObservers(row, column, oldText, text);
}

template <class Cell, class T>
bool ZRTable::setTypedCellValue(int row, int column, T value) {
  Cell* typed = cellForWrite<Cell>(row, column);
  if (!typed) return false;
  if (m_observers.empty()) [[likely]] {
    typed->setValue(value);
    return true;
  }
  T oldValue = typed->value();
  typed->setValue(value);
  notifyObservers(row, column, oldValue, value);
  return true;
}

bool ZRTable::setCellValue(int row, int column, int value) {
  return setTypedCellValue<TableIntCell>(row, column, value);
}

bool ZRTable::setCellValue(int row, int column, double value) {
  return setTypedCellValue<TableRealCell>(row, column, value);
}

// Adds a column of the new type before the old one, rewrites every cell through its text form (so observers hear
// of each) and removes the old column. The title moves to the new column; the read-only flag does not.
void ZRTable::setColumnType(int column, ColumnType type) {
  if (!isColumn(column) || columnType(column) == type) return;
  const int columns = columnCount() + 1;
  if (!addColumnAtIndex(column, type) || columnCount() != columns) return;
  m_columns[column]->setTitle(m_columns[column + 1]->title());
  for (int row = 0; row < m_rowCount; ++row) {
    if (columnCount() != columns) return;
    utf16 text;
    m_columns[column + 1]->cellAtRowIndex(row)->stringValue(text);
    setCellValue(row, column, text);
  }
  if (columnCount() == columns) removeColumnAtIndex(column + 1);
}

void ZRTable::copyCell(const ZRTable& source, int column, int row) {
  const TableColumn* from = source.columnAtIndex(column);
  if (!from) return;
  const ITableCell* cell = from->cellAtRowIndex(row);
  switch (cell->kind()) {
    case TableIntCell::kKind:
      setCellValue(row, column, static_cast<const TableIntCell*>(cell)->value());
      break;
    case TableRealCell::kKind:
      setCellValue(row, column, static_cast<const TableRealCell*>(cell)->value());
      break;
    default: {
      utf16 text;
      cell->stringValue(text);
      setCellValue(row, column, text);
    }
  }
}

// Takes the other table's name, flags, type, columns, row titles and cells (not its id, skew or last path).
// Copying a table onto itself leaves it as it is.
void ZRTable::copyTableData(const IZRTable& other) {
  const auto* source = dynamic_cast<const ZRTable*>(&other);
  if (!source || source == this) return;
  m_name = source->m_name;
  m_flags = source->m_flags;
  m_tableType = source->m_tableType;
  deleteColumns();
  m_rowCount = 0;
  for (int i = 0; i < source->columnCount(); ++i) {
    utf16 title = source->m_columns[i]->title();
    addColumnAtIndex(i, source->m_columns[i]->columnType());
    setColumnTitle(i, title);
    if (i == 0) {
      for (int row = 0; row < source->m_rowCount; ++row) addRowAtIndex(row);
      m_rowTitles = source->m_rowTitles;
    }
    for (int row = 0; row < source->m_rowCount; ++row) copyCell(*source, i, row);
  }
}
