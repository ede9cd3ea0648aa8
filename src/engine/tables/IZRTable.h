// `IZRTable`: the table interface. A table has a name, titled rows and typed columns of cells; rows and columns
// count from 0. Operations never report errors: a row or column out of range answers null, false, the empty text
// or nothing.
#pragma once

#include <cstdint>

#include "ColumnType.h"
#include "utf16.h"

// Only pointers to these types appear below, so declarations suffice.
class ITableCell;
class TableCallback;
class TableColumn;

// Stored, loaded and saved with the table; their meanings belong to the game.
using TableType = uint32_t;
using TableSkew = int32_t;

class IZRTable {
 public:
  // Virtual so that deleting a table through this interface runs the implementation's destructor.
  virtual ~IZRTable() = default;

  // The table takes ownership of `cb`. Row −1 observes the whole column; column −1 with row −1 every cell.
  virtual void registerObserver(TableCallback* cb, void* context, int column, int row) = 0;
  // It takes the same context, column and row as registerObserver, without the callback.
  virtual void unRegisterObserver(void* context, int column, int row) = 0;
  virtual TableColumn* columnAtIndex(int index) = 0;
  virtual TableColumn* columnWithName(const utf16& name) = 0;
  virtual TableColumn* addColumnAtIndex(int index, ColumnType type) = 0;
  virtual void removeColumnAtIndex(int index) = 0;
  virtual void addRowAtIndex(int row) = 0;
  virtual void removeRowAtIndex(int row) = 0;
  virtual void reorderColumns(int a, int b) = 0;
  virtual bool columnReadOnly(int column) const = 0;
  virtual void setColumnReadOnly(int column, bool readOnly) = 0;
  virtual bool loadTable(const utf16& path) = 0;
  virtual bool loadTableWithBuffer(const utf16& text) = 0;
  virtual bool saveTable(const utf16& path, bool json) = 0;
  virtual void copyTableData(const IZRTable& other) = 0;
  // createCSV and exportCSV take typeRow, titleRow, rowNames, while loadCSV and importCSV take
  // typeRow, rowNames, titleRow. Passing the flags in one order to both kinds swaps the title and
  // row-name choices.
  virtual const char16_t* createCSV(bool typeRow, bool titleRow, bool rowNames) = 0;
  virtual bool loadCSV(const utf16& path, ColumnType defaultType, bool typeRow, bool rowNames, bool titleRow) = 0;
  virtual void importCSV(const utf16& text, ColumnType defaultType, bool typeRow, bool rowNames, bool titleRow) = 0;
  virtual void exportCSV(const utf16& path, bool typeRow, bool titleRow, bool rowNames) = 0;
  virtual int numberOfRows() const = 0;
  virtual int numberOfColumns() const = 0;
  virtual void setNumberOfRows(int rows) = 0;
  virtual void setNumberOfColumns(int columns) = 0;
  virtual bool isLoaded() const = 0;
  virtual void clear() = 0;
  virtual void clearRows() = 0;
  virtual void reset() = 0;
  // Row comes first here and in the setters, but the observer calls take column first.
  virtual ITableCell* cellValue(int row, int column) const = 0;
  // Both escaped getters fill the caller's buffer `out`, and the caller keeps ownership of it.
  virtual const char16_t* jsonCellValue(utf16& out, int row, int column) const = 0;
  virtual const char16_t* xmlCellValue(utf16& out, int row, int column) const = 0;
  // These overloads are picked by argument type: setCellValue(0, 0, 1) calls the int one, and
  // setCellValue(0, 0, 1.0) calls the double one.
  virtual bool setCellValue(int row, int column, const utf16& text) = 0;
  virtual bool setCellValue(int row, int column, int value) = 0;
  virtual bool setCellValue(int row, int column, double value) = 0;
  virtual ColumnType columnType(int column) const = 0;
  virtual void setColumnType(int column, ColumnType type) = 0;
  virtual const char16_t* columnTitle(int column) const = 0;
  virtual void setColumnTitle(int column, const utf16& title) = 0;
  virtual const char16_t* rowTitle(int row) const = 0;
  virtual void setRowTitle(int row, const utf16& title) = 0;
  virtual int findRowNumberByName(const utf16& name) const = 0;
  virtual int findColumnNumberByName(const utf16& name) const = 0;
  virtual void setTableName(const utf16& name) = 0;
  virtual const char16_t* tableName() const = 0;
  virtual void setTableId(const utf16& id) = 0;
  virtual const char16_t* tableId() const = 0;
  // The bits are stored as given; their meaning is not defined here.
  virtual unsigned int flags() const = 0;
  virtual void setFlags(unsigned int flags) = 0;
  virtual TableType tableType() const = 0;
  virtual void setTableType(TableType type) = 0;
  // The row text is written into `out`, which the caller owns.
  virtual void getRowString(int row, utf16& out) const = 0;
  virtual void setRowString(int row, const char16_t* text) = 0;
  // This const overload lets const tables be inspected; the non-const one above returns a mutable
  // column.
  virtual const TableColumn* columnAtIndex(int index) const = 0;
  virtual bool loadUnecryptedTable(const utf16& path) = 0;
  virtual const char16_t* columnTypeName(ColumnType type) const = 0;
  virtual TableSkew tableSkew() = 0;
  virtual void setTableSkew(TableSkew skew) = 0;
  // Both file-stream getters return the text without taking a path.
  virtual const char16_t* getFileStream() = 0;
  virtual const char16_t* getFileStreamJSON() = 0;
};
