// Construction, shape (rows, columns, titles) and the table's own fields.
#include "ZRTable.h"

#include <string_view>
#include <utility>

#include "TableUtil.h"

namespace {

// The lambda takes the concrete column class from the type of the pointer that withColumnClass
// passes, and builds that class for the given type.
std::unique_ptr<TableColumn> makeColumn(ColumnType type) {
  return withColumnClass(type, [type](auto* tag) -> std::unique_ptr<TableColumn> {
    return std::make_unique<std::remove_pointer_t<decltype(tag)>>(type);
  });
}

// Exact comparison of UTF-16 units up to each string's terminating null, so titles that differ
// only in case do not match.
bool sameUnits(const char16_t* a, const char16_t* b) { return std::u16string_view(a) == std::u16string_view(b); }

bool sameFolded(const utf16& a, const utf16& b) {
  return utf16::compareBuffers<char16_t, char16_t, false>(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// reset gives the table its one row and one Text column before it is registered.
ZRTable::ZRTable() {
  reset();
  registerHandle();
}

// The table owns each observer's callback, so it deletes them here; the contexts are left alone.
ZRTable::~ZRTable() {
  g_tables.erase(m_handle);
  for (auto& observer : m_observers) delete observer.second.callback;
}

void ZRTable::deleteColumns() { m_columns.clear(); }

TableColumn* ZRTable::columnAtIndex(int index) { return isColumn(index) ? m_columns[index].get() : nullptr; }

const TableColumn* ZRTable::columnAtIndex(int index) const {
  return isColumn(index) ? m_columns[index].get() : nullptr;
}

TableColumn* ZRTable::columnWithName(const utf16& name) {
  for (auto& column : m_columns) {
    if (sameUnits(column->title().c_str(), name.c_str())) return column.get();
  }
  return nullptr;
}

// An index equal to the column count appends; a negative type value adds nothing and yields null.
TableColumn* ZRTable::addColumnAtIndex(int index, ColumnType type) {
  if (index < 0 || index > columnCount()) return nullptr;
  auto value = static_cast<int32_t>(type);
  if (value < 0) return nullptr;
  auto column = makeColumn(madeColumnType(type));
  TableColumn* added = column.get();
  m_columns.insert(m_columns.begin() + index, std::move(column));
  return added;
}

void ZRTable::removeColumnAtIndex(int index) {
  if (isColumn(index)) m_columns.erase(m_columns.begin() + index);
}

// Titles shift from the last row down, so none is overwritten before it moves. For example, with 3
// rows and row 1, title 2 goes to 3, then 1 to 2, and row 1 gets the empty text.
void ZRTable::addRowAtIndex(int row) {
  if (row < 0 || row > m_rowCount) return;
  for (auto& column : m_columns) column->addCellAtRowIndex(row);
  for (int i = m_rowCount - 1; i >= row; --i) m_rowTitles[i + 1] = std::move(m_rowTitles[i]);
  m_rowTitles[row] = utf16();
  ++m_rowCount;
}

// A row equal to the row count takes the last row out of the count and removes its title, while the columns keep
// whatever cells they hold beyond the count.
void ZRTable::removeRowAtIndex(int row) {
  if (m_rowCount < 1 || row < 0 || row > m_rowCount) return;
  for (auto& column : m_columns) column->removeCellAtRowIndex(row);
  for (int i = row; i <= m_rowCount - 2; ++i) m_rowTitles[i] = std::move(m_rowTitles[i + 1]);
  --m_rowCount;
  // After the shift, the highest title key is the new count, and it is erased here.
  m_rowTitles.erase(m_rowCount);
}

// Swaps the two columns, not a move. For a=0 and b=2, the first and third columns trade places and
// the second stays.
void ZRTable::reorderColumns(int a, int b) {
  if (isColumn(a) && isColumn(b)) std::swap(m_columns[a], m_columns[b]);
}

// An index outside the columns reports read-only.
bool ZRTable::columnReadOnly(int column) const { return isColumn(column) ? m_columns[column]->readOnly() : true; }

void ZRTable::setColumnReadOnly(int column, bool readOnly) {
  if (isColumn(column)) m_columns[column]->setReadOnly(readOnly);
}

// When growing, each new row gets its column type's default text (built once per column) and an
// empty title. When shrinking, cells and titles are removed from the last row upward.
void ZRTable::setNumberOfRows(int rows) {
  if (rows < 0 || rows == m_rowCount) return;
  if (rows > m_rowCount) {
    for (auto& column : m_columns) {
      utf16 text(TableUtil::defaultText(column->columnType()));
      for (int row = m_rowCount; row < rows; ++row) column->cellAtRowIndex(row)->setValue(text);
    }
    for (int row = m_rowCount; row < rows; ++row) m_rowTitles[row] = utf16();
  } else {
    for (auto& column : m_columns) {
      for (int row = m_rowCount - 1; row >= rows; --row) column->removeCellAtRowIndex(row);
    }
    for (int row = m_rowCount - 1; row >= rows; --row) m_rowTitles.erase(row);
  }
  m_rowCount = rows;
}

void ZRTable::setNumberOfColumns(int columns) {
  if (columns < 0) return;
  // Bounded, so a subclass that changes the table while a column is added cannot keep the loop going.
  for (int missing = columns - columnCount(); missing > 0 && columnCount() < columns; --missing) {
    if (!addColumnAtIndex(columnCount(), ColumnType::Text)) return;
  }
  // Destroys the columns past the wanted count, last ones included.
  if (columnCount() > columns) m_columns.resize(static_cast<size_t>(columns));
}

// Leaves no columns at all, unlike clearRows, which keeps the columns and empties their data.
void ZRTable::clear() {
  deleteColumns();
  m_rowTitles.clear();
  m_rowCount = 0;
}

void ZRTable::clearRows() {
  m_rowCount = 0;
  m_rowTitles.clear();
  for (auto& column : m_columns) column->clearData();
}

void ZRTable::reset() {
  m_rowCount = 1;
  deleteColumns();
  m_rowTitles.clear();
  addColumnAtIndex(0, ColumnType::Text);
  // Row 0 needs a title entry, because setRowTitle only changes rows that already have one.
  m_rowTitles[0] = utf16();
}

ColumnType ZRTable::columnType(int column) const {
  return isColumn(column) ? m_columns[column]->columnType() : ColumnType::Undefined;
}

const char16_t* ZRTable::columnTitle(int column) const {
  return isColumn(column) ? m_columns[column]->title().c_str() : u"";
}

void ZRTable::setColumnTitle(int column, const utf16& title) {
  if (isColumn(column)) m_columns[column]->setTitle(title);
}

const char16_t* ZRTable::rowTitle(int row) const {
  auto found = m_rowTitles.find(row);
  return found != m_rowTitles.end() ? found->second.c_str() : u"";
}

// A row without a title entry is left untitled; this never adds an entry.
void ZRTable::setRowTitle(int row, const utf16& title) {
  auto found = m_rowTitles.find(row);
  if (found != m_rowTitles.end()) found->second = title;
}

int ZRTable::findRowNumberByName(const utf16& name) const {
  // The map is walked in ascending row order, so the lowest matching row wins; no match gives -1.
  for (const auto& [row, title] : m_rowTitles) {
    if (sameFolded(title, name)) return row;
  }
  return -1;
}

int ZRTable::findColumnNumberByName(const utf16& name) const {
  // The first matching column in index order wins; no match gives -1.
  for (int i = 0; i < columnCount(); ++i) {
    if (sameFolded(m_columns[i]->title(), name)) return i;
  }
  return -1;
}

// Flag bit value 8 follows the table type: set for types 0 and 4.
void ZRTable::setTableType(TableType type) {
  m_tableType = type;
  if (type == 0 || type == 4) {
    m_flags |= 8u;
  } else {
    m_flags &= ~8u;
  }
}

const char16_t* ZRTable::columnTypeName(ColumnType type) const {
  static const char16_t* const kNames[] = {u"Undefined", u"Text",  u"Integer", u"Real",
                                           u"Boolean",   u"Angle", u"Image",   u"Sound"};
  auto index = static_cast<int32_t>(type);
  // A type whose value is negative or past kLastColumnType gets the empty text.
  return index >= 0 && index <= kLastColumnType ? kNames[index] : u"";
}
