// What the scripts ask of a table beyond single cells, in the terms they use: rows and columns named by 1-based
// number or by title, sums, joined cells, searches, shape changes and copies.
#pragma once

#include <optional>
#include <string>

#include "IZRTable.h"

class ZRTable;

namespace zr::tables {

enum class Axis { Row, Column };

struct Position {
  int index;     // 0-based, or −1 when nothing matched
  bool numeric;  // taken as a number rather than a title
};

// Position rule A (reading and searching): a number from 1 to the count is that row or column; any other text is
// looked up as a title, without regard to case.
Position positionA(const IZRTable& table, const char* text, Axis axis);
// Position rule B (adding and removing): any nonzero number n gives n − 1 (so −1 gives −2, "after the last");
// zero, or a text that does not begin with a number, is looked up as a title.
int positionB(const IZRTable& table, const char* text, Axis axis);
int countOf(const IZRTable& table, Axis axis);
bool inRange(const IZRTable& table, int index, Axis axis);

// The sum of a column's cells from row `first` to `last` (positions as rule A texts): nothing ("") when a
// position is not found or the column is neither Integer, Real nor Angle; 0 when `last` is before `first`.
// Integers add with 32-bit wrap-around, reals with every partial sum rounded to single precision.
std::optional<double> columnSum(IZRTable& table, const char* column, const char* first, const char* last);

// The text forms of the cells of one row or column from `from` to `to`, in that order, joined with the
// separator; or one of the two fixed messages when the orientation or a position is wrong.
std::string mergedValues(IZRTable& table, const char* orientation, const char* line, const char* from,
                         const char* to, const char* separator);

// The 1-based number of the first row ("col") or column ("row") from `from` to `to` whose cell text passes the
// match mode against the needle (compared as UTF-8 bytes, with regard to case); 0 when none does, or when the
// mode, the orientation or a position is wrong.
int searchTable(IZRTable& table, const char* needle, const char* orientation, const char* line, const char* from,
                const char* to, const char* mode);

void addRow(IZRTable& table, const char* row);
void removeRow(IZRTable& table, const char* row);
// `typeWord` (null for none) names the column type as the scripts do; `title` (null for none) is set directly.
void addColumn(IZRTable& table, const char* column, const char* typeWord, const char* title);
void removeColumn(IZRTable& table, const char* column);

// The column type a script word names: "string", "int", "real", "bool", "boolean", "angle"; Integer otherwise.
ColumnType columnTypeForWord(const char* word);

// Takes the source's columns, rows and cells while the destination keeps its name, flags and type.
void copyTable(IZRTable& destination, const IZRTable& source);

}  // namespace zr::tables
