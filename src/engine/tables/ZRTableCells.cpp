// Reading and writing cells, column type changes and table copies.
//
// Operations that call other virtual operations (a subclass may report each of them to the scripts, which may
// change the table meanwhile) hold no column or cell across those calls: they look columns up again by index
// and stop when the table no longer has the shape they were working on.
#include "ZRTable.h"

namespace {

using EscapedValue = void (ITableCell::*)(utf16&) const;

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

// The cell of a write that needs neither a new row nor a new cell, into a column of the cell's class, while no
// observer listens: the common write, done without a call. Null sends the write down the general path.
template <class Cell>
Cell* ZRTable::quickCell(int row, int column) {
  if (!m_observers.empty() || row >= m_rowCount || !isColumn(column)) return nullptr;
  TableColumn& holder = *m_columns[column];
  if (!holdsCellsOf<Cell>(holder.columnType())) return nullptr;
  return static_cast<TableColumnOf<Cell>&>(holder).heldCell(row);
}

ITableCell* ZRTable::cellForWrite(int row, int column, bool (*accepts)(ColumnType)) {
  auto fits = [&] { return row >= 0 && row <= m_rowCount && isColumn(column) && accepts(columnType(column)); };
  if (!fits()) return nullptr;
  if (row == m_rowCount) {
    addRowAtIndex(row);  // writing one row past the last appends a row
    if (!fits() || row >= m_rowCount) return nullptr;
  }
  return m_columns[column]->cellAtRowIndex(row);
}

// Observers receive the caller's text, not the cell's text after parsing.
bool ZRTable::setCellValue(int row, int column, const utf16& text) {
  if (TableStringCell* cell = quickCell<TableStringCell>(row, column)) [[likely]] {
    cell->setValue(text);
    return true;
  }
  ITableCell* cell = cellForWrite(row, column, TableStringCell::holdsType);
  if (!cell) return false;
  if (m_observers.empty()) {
    cell->setValue(text);
    return true;
  }
  utf16 oldText;
  cell->stringValue(oldText);
  cell->setValue(text);
  notifyObservers(row, column, oldText, text);
  return true;
}

// A column whose type the cell class holds is of that cell class's column class.
template <class Cell, class T>
bool ZRTable::setTypedCellValue(int row, int column, T value) {
  if (Cell* cell = quickCell<Cell>(row, column)) [[likely]] {
    cell->setValue(value);
    return true;
  }
  auto* cell = static_cast<Cell*>(cellForWrite(row, column, Cell::holdsType));
  if (!cell) return false;
  T oldValue = cell->value();
  cell->setValue(value);
  if (!m_observers.empty()) notifyObservers(row, column, oldValue, value);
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
