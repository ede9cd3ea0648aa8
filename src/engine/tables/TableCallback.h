// Observers of table cells, for code that embeds the table engine: a table owns the callbacks registered with it
// and tells them of every cell change.
#pragma once

#include "utf16.h"

class IZRTable;

// One cell change: the table, the cell's column and row, and the values before and after.
template <class T>
struct TableChangeContainer {
  TableChangeContainer(IZRTable* table, int column, int row, const T& oldValue, const T& newValue)
      : table(table), column(column), row(row), oldValue(oldValue), newValue(newValue) {}

  IZRTable* table;
  int column;
  int row;
  T oldValue;
  T newValue;
};

using TableChangeTextContainer = TableChangeContainer<utf16>;
using TableChangeIntContainer = TableChangeContainer<int>;
using TableChangeRealContainer = TableChangeContainer<double>;

class TableCallback {
 public:
  virtual ~TableCallback() = default;
  virtual void textChanged(const TableChangeTextContainer& change) = 0;
  virtual void intChanged(const TableChangeIntContainer& change) = 0;
  virtual void realChanged(const TableChangeRealContainer& change) = 0;
};
