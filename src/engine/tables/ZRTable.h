// `ZRTable`: the table engine's table, and the process-wide registry that maps each live table's handle to it.
// Scripts reach tables only by handle; native code by handle or by name. Tables and the registry belong to the
// engine thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "IZRTable.h"
#include "TableCallback.h"
#include "TableColumnText.h"
#include "TableColumns.h"

class IZRTableParser;

class ZRTable : public IZRTable {
 public:
  // One registered observer. Row −1 stands for any row of the column; column −1 with row −1 for any cell.
  struct CallbackReference {
    int column;
    int row;
    TableCallback* callback;  // owned by the table; may be null
    void* context;            // not owned
  };

  // A new table: one row titled with the empty text, one Text column, flags 9, type 0, skew 0; registered under
  // a fresh handle.
  ZRTable();
  ~ZRTable() override;
  ZRTable(const ZRTable&) = delete;
  ZRTable& operator=(const ZRTable&) = delete;

  // Nonzero and unique among live tables.
  unsigned int handle() const { return m_handle; }

  // The live table with that handle, or null.
  static ZRTable* tableForHandle(const unsigned int& handle);
  // Deletes the live table with that handle; any other handle does nothing.
  static void deleteTable(unsigned int handle);
  // A live table whose name equals `name` unit by unit (the most recently created one when several do), or null.
  static ZRTable* getTableNamed(const char16_t* name);

  void registerObserver(TableCallback* cb, void* context, int column, int row) override;
  void unRegisterObserver(void* context, int column, int row) override;
  TableColumn* columnAtIndex(int index) override;
  TableColumn* columnWithName(const utf16& name) override;
  TableColumn* addColumnAtIndex(int index, ColumnType type) override;
  void removeColumnAtIndex(int index) override;
  void addRowAtIndex(int row) override;
  void removeRowAtIndex(int row) override;
  void reorderColumns(int a, int b) override;
  bool columnReadOnly(int column) const override;
  void setColumnReadOnly(int column, bool readOnly) override;
  bool loadTable(const utf16& path) override;
  bool loadTableWithBuffer(const utf16& text) override;
  bool saveTable(const utf16& path, bool json) override;
  void copyTableData(const IZRTable& other) override;
  const char16_t* createCSV(bool typeRow, bool titleRow, bool rowNames) override;
  bool loadCSV(const utf16& path, ColumnType defaultType, bool typeRow, bool rowNames, bool titleRow) override;
  void importCSV(const utf16& text, ColumnType defaultType, bool typeRow, bool rowNames, bool titleRow) override;
  void exportCSV(const utf16& path, bool typeRow, bool titleRow, bool rowNames) override;
  int numberOfRows() const override { return m_rowCount; }
  int numberOfColumns() const override { return columnCount(); }
  void setNumberOfRows(int rows) override;
  void setNumberOfColumns(int columns) override;
  bool isLoaded() const override { return true; }
  void clear() override;
  void clearRows() override;
  void reset() override;
  // Row equal to the row count is allowed and yields the next row's cell, made on demand like every cell the
  // column does not hold yet. Final, and inline: every table reads cells this way, and reads are the hot path.
  ITableCell* cellValue(int row, int column) const final {
    if (row < 0 || row > m_rowCount || !isColumn(column)) return nullptr;
    return growingCell(*m_columns[column], row);
  }
  const char16_t* jsonCellValue(utf16& out, int row, int column) const override;
  const char16_t* xmlCellValue(utf16& out, int row, int column) const override;
  bool setCellValue(int row, int column, const utf16& text) override;
  bool setCellValue(int row, int column, int value) override;
  bool setCellValue(int row, int column, double value) override;
  ColumnType columnType(int column) const override;
  void setColumnType(int column, ColumnType type) override;
  const char16_t* columnTitle(int column) const override;
  void setColumnTitle(int column, const utf16& title) override;
  const char16_t* rowTitle(int row) const override;
  void setRowTitle(int row, const utf16& title) override;
  int findRowNumberByName(const utf16& name) const override;
  int findColumnNumberByName(const utf16& name) const override;
  void setTableName(const utf16& name) override { m_name = name; }
  const char16_t* tableName() const override { return m_name.c_str(); }
  void setTableId(const utf16& id) override { m_id = id; }
  const char16_t* tableId() const override { return m_id.c_str(); }
  unsigned int flags() const override { return m_flags; }
  void setFlags(unsigned int flags) override { m_flags = flags; }
  TableType tableType() const override { return m_tableType; }
  void setTableType(TableType type) override;
  void getRowString(int row, utf16& out) const override;
  // The import's first step: separators outside double quotes become U+FDD0 (field) and U+FDD1 (record).
  static void validateCSV(const utf16& in, utf16& out);
  void setRowString(int row, const char16_t* text) override;
  const TableColumn* columnAtIndex(int index) const override;
  bool loadUnecryptedTable(const utf16& path) override;
  const char16_t* columnTypeName(ColumnType type) const override;
  TableSkew tableSkew() override { return m_tableSkew; }
  void setTableSkew(TableSkew skew) override { m_tableSkew = skew; }
  const char16_t* getFileStream() override;
  const char16_t* getFileStreamJSON() override;

  // The observers registered for exactly this column and row, in registration order.
  std::vector<CallbackReference> findObservers(int column, int row) const;
  // Tells each entry that is still registered and has a callback of a cell change.
  void callObservers(const std::vector<CallbackReference>& entries, const utf16& oldText, const utf16& newText,
                     int row, int column);
  void callObservers(const std::vector<CallbackReference>& entries, int oldValue, int newValue, int row, int column);
  void callObservers(const std::vector<CallbackReference>& entries, double oldValue, double newValue, int row,
                     int column);

  // The table file reader and writer (`TablesXML`) and the steps between it and a table; defined with the table
  // file format.
  static IZRTableParser* createParser();
  // Builds the table from the parser's record, taking texts out of it: the parser is not read again. `cells` may
  // hold columns' cells already read from the record (by column index); the others are read here.
  bool createTable(IZRTableParser* parser, std::vector<zr::tables::ColumnCells> cells = {});
  void initTableParser(IZRTableParser* parser, bool json);

 protected:
  // Defined here rather than in one source file, so that it is built before any table that a static object of
  // another file makes (and destroyed after it).
  inline static std::unordered_map<uint32_t, ZRTable*> g_tables;
  inline static std::atomic<uint32_t> g_nextHandle{0};

 private:
  void registerHandle();
  void deleteColumns();
  int columnCount() const { return static_cast<int>(m_columns.size()); }
  // The column's growing cellAtRowIndex, called on its concrete class so that it can be inlined.
  [[gnu::always_inline]] static ITableCell* growingCell(TableColumn& column, int row) {
    return withColumnClass(column.columnType(), [&](auto* tag) -> ITableCell* {
      return static_cast<std::remove_pointer_t<decltype(tag)>&>(column).cellAtRowIndex(row);
    });
  }
  bool isColumn(int column) const { return column >= 0 && column < columnCount(); }
  // Parses table XML and builds the table from it.
  bool loadText(const char* text, size_t length);
  bool loadDeciphering(const std::string& ciphertext);
  std::string columnFileText(int column, bool json) const;
  std::u16string csvText(bool typeRow, bool titleRow, bool rowNames, bool exported) const;
  template <class Cell>
  Cell* quickCell(int row, int column);
  // The cell a write stores into, in a column whose type `accepts` takes: bounds checked, and a row appended
  // (through the virtual table) when `row` is one past the last. Null when the write fails.
  ITableCell* cellForWrite(int row, int column, bool (*accepts)(ColumnType));
  template <class Cell, class T>
  bool setTypedCellValue(int row, int column, T value);
  void copyCell(const ZRTable& source, int column, int row);
  template <class T>
  void notifyObservers(int row, int column, const T& oldValue, const T& newValue);
  template <class T>
  void callEach(const std::vector<CallbackReference>& entries, const TableChangeContainer<T>& change);
  bool isRegistered(const CallbackReference& entry) const;

  uint32_t m_handle = 0;
  uint64_t m_creation = 0;
  int m_rowCount = 0;
  utf16 m_lastPath;
  utf16 m_name;
  utf16 m_id;
  std::vector<std::unique_ptr<TableColumn>> m_columns;
  std::map<int, utf16> m_rowTitles;
  utf16 m_textBuffer;
  unsigned int m_flags = 9;
  TableType m_tableType = 0;
  TableSkew m_tableSkew = 0;
  std::multimap<int, CallbackReference> m_observers;
};
