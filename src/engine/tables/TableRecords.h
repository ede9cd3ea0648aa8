// The parse record that sits between a table file and a table: what the reader fills from the file's elements
// and the writer prints, field for field.
#pragma once

#include <string>
#include <vector>

#include "ColumnType.h"
#include "IZRTable.h"
#include "utf16.h"

// Element names of the table file format.
enum TABLES_TAG_NAMES { TAG_NONE = 0, TAG_TABLE = 1, TAG_COLUMNS = 2, TAG_ROWS = 3, TAG_COLUMN = 4, TAG_ROW = 5 };

struct Row {
  int id = -1;
  utf16 name;

  // Applies one attribute of a row element ("id", "name"); others are ignored.
  void SetAttr(const char* attribute, const char* value);
};

struct Column {
  int id = -1;
  utf16 name;
  ColumnType type = static_cast<ColumnType>(-1);  // a column element without a type keeps −1
  // The column's cells joined into one text, as UTF-8: the file's character data, kept in the form the reader and
  // writer handle it.
  std::string text;
  bool readonly = false;

  // Applies one attribute of a column element ("id", "name", "type", "readonly"); others are ignored.
  void SetAttr(const char* attribute, const char* value);
};

struct Columns : std::vector<Column> {
  void AddColumn(const Column& column) { push_back(column); }
};

struct Rows : std::vector<Row> {
  void AddRow(const Row& row) { push_back(row); }
  void AddRow(int id, const utf16& name) { push_back(Row{id, name}); }
};

struct Table {
  Columns columns;
  Rows rows;
  double version = 1.0;  // read at single precision
  utf16 name;
  int numRows = 1;
  int numCols = 1;
  unsigned int flags = 0;
  TableType tableType = 0;
  TableSkew tableSkew = 0;

  // Applies one attribute of the table element; others are ignored.
  void SetAttr(const char* attribute, const char* value);
};
