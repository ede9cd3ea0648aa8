// Table columns: a type, a title, a read-only flag and the column's cells, held by value in row order. A column's
// cell count is independent of its table's row count: cells appear on demand.
#pragma once

#include <type_traits>
#include <vector>

#include "TableCells.h"

class TableColumn {
 public:
  explicit TableColumn(ColumnType type) : m_type(type) {}
  virtual ~TableColumn() = default;
  TableColumn(const TableColumn&) = delete;
  TableColumn& operator=(const TableColumn&) = delete;

  // The cell of `row`, appending cells up to it; null for a negative row.
  virtual ITableCell* cellAtRowIndex(int row) = 0;
  // The cell of `row`, or the column class's invalid cell when the column holds no such cell.
  virtual const ITableCell* cellAtRowIndex(int row) const = 0;
  // Inserts a new cell before `row` (0..cell count); only for a type the column's class holds.
  virtual void addCellAtRowIndex(int row) = 0;
  virtual void removeCellAtRowIndex(int row) = 0;
  // Removes every cell, restores the class's own type and empties the title.
  virtual void clearAll() = 0;
  virtual void clearData() = 0;
  virtual int cellCount() const = 0;

  ColumnType columnType() const { return m_type; }
  const utf16& title() const { return m_title; }
  void setTitle(const utf16& title) { m_title = title; }
  // Kept and saved with the table; nothing in the engine enforces it.
  bool readOnly() const { return m_readOnly; }
  void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

 protected:
  ColumnType m_type;
  utf16 m_title;
  bool m_readOnly = false;
};

template <class Cell>
class TableColumnOf : public TableColumn {
 public:
  using CellType = Cell;

  // Out-of-range reads of every column of this class; never changed.
  inline static const Cell s_invalidCell{Cell::kOwnType};

  // A new column holds one cell (when its class holds cells of `type`).
  explicit TableColumnOf(ColumnType type) : TableColumn(type) { TableColumnOf::addCellAtRowIndex(0); }

  ITableCell* cellAtRowIndex(int row) override {
    if (row < 0) return nullptr;
    if (m_cells.size() <= static_cast<size_t>(row)) m_cells.resize(static_cast<size_t>(row) + 1, Cell(m_type));
    return &m_cells[row];
  }

  // Cells 0, 1, 2, … become `cells`, which were made for this column's type; cells past them stay.
  void adoptCells(std::vector<Cell>&& cells) {
    if (cells.size() >= m_cells.size()) {
      m_cells = std::move(cells);
    } else {
      std::move(cells.begin(), cells.end(), m_cells.begin());
    }
  }

  // The cell of `row` when the column holds one, else null; never grows the column.
  Cell* heldCell(int row) { return static_cast<size_t>(row) < m_cells.size() ? &m_cells[row] : nullptr; }

  const ITableCell* cellAtRowIndex(int row) const override {
    if (row < 0 || static_cast<size_t>(row) >= m_cells.size()) return &s_invalidCell;
    return &m_cells[row];
  }

  void addCellAtRowIndex(int row) override {
    if (row < 0 || static_cast<size_t>(row) > m_cells.size() || !Cell::holdsType(m_type)) return;
    m_cells.insert(m_cells.begin() + row, Cell(m_type));
  }

  void removeCellAtRowIndex(int row) override {
    if (row < 0 || static_cast<size_t>(row) >= m_cells.size()) return;
    m_cells.erase(m_cells.begin() + row);
  }

  void clearAll() override {
    clearData();
    m_type = Cell::kOwnType;
    m_title.clear();
  }

  void clearData() override { m_cells.clear(); }
  int cellCount() const override { return static_cast<int>(m_cells.size()); }

 private:
  std::vector<Cell> m_cells;
};

class TableIntColumn final : public TableColumnOf<TableIntCell> {
 public:
  using TableColumnOf::TableColumnOf;
};

class TableRealColumn final : public TableColumnOf<TableRealCell> {
 public:
  using TableColumnOf::TableColumnOf;
};

class TableStringColumn final : public TableColumnOf<TableStringCell> {
 public:
  using TableColumnOf::TableColumnOf;
};

// Calls `f` with a null pointer typed as the column class that holds cells of `type`: the one mapping from column
// types to column classes. A table makes its columns through it, so each column's class follows its type.
template <class F>
[[gnu::always_inline]] inline decltype(auto) withColumnClass(ColumnType type, F&& f) {
  switch (type) {
    case ColumnType::Integer:
    case ColumnType::Boolean:
      return f(static_cast<TableIntColumn*>(nullptr));
    case ColumnType::Real:
    case ColumnType::Angle:
      return f(static_cast<TableRealColumn*>(nullptr));
    default:
      return f(static_cast<TableStringColumn*>(nullptr));
  }
}

// Whether a column of `type` holds cells of class Cell.
template <class Cell>
bool holdsCellsOf(ColumnType type) {
  return withColumnClass(type, [](auto* tag) {
    return std::is_same_v<typename std::remove_pointer_t<decltype(tag)>::CellType, Cell>;
  });
}
