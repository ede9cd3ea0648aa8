/*
 * Turns script arguments, all given as texts, into table operations. Each position text goes
 * through rule A (reads, sums and searches) or rule B (inserts and removals), both falling back to
 * a title lookup; range checks happen in each operation, not in the rules. Merging and searching
 * share Walk, which fixes one row or column and steps along the other axis between two ends in
 * either direction. Shape changes and copies call straight into IZRTable.
 */
#include "TableQueries.h"

#include <cstdint>
#include <map>
#include <string_view>

#include "TableColumns.h"
#include "TableUtil.h"

namespace zr::tables {

namespace {

// Converts the script's UTF-8 word to utf16 and compares it with a fixed word; zero means the
// same.
bool sameWord(const char* text, const char16_t* word) {
  return utf16::compareBuffers<char16_t, char16_t, false>(utf16(text).c_str(), word) == 0;
}

int titleIndex(const IZRTable& table, const char* text, Axis axis) {
  utf16 title(text);
  return axis == Axis::Row ? table.findRowNumberByName(title) : table.findColumnNumberByName(title);
}

std::string cellText(IZRTable& table, int row, int column) {
  ITableCell* cell = table.cellValue(row, column);
  // A missing cell reads as empty text.
  if (!cell) return std::string();
  utf16 text;
  cell->stringValue(text);
  return text.utf8();
}

// A line (the row or column walked) and the two ends of the walk, resolved for "row" or "col".
struct Walk {
  // line indexes lineAxis; from and to index the other axis, and any of them may be −1 until
  // walkInRange checks them.
  Axis lineAxis;
  int line, from, to;

  std::string cell(IZRTable& table, int at) const {
    // For a fixed row, at is a column index; for a fixed column, a row index.
    return lineAxis == Axis::Row ? cellText(table, line, at) : cellText(table, at, line);
  }
  template <class Visit>
  void each(Visit visit) const {
    // Visits both ends, walking either way: from 3 to 1 visits 3, 2, 1; it stops early when visit
    // returns false.
    const int step = to >= from ? 1 : -1;
    for (int at = from;; at += step) {
      if (!visit(at) || at == to) return;
    }
  }
};

std::optional<Walk> walkFor(const IZRTable& table, const char* orientation, const char* line, const char* from,
                            const char* to) {
  Axis lineAxis;
  // "col" fixes a column and walks its rows; "row" fixes a row and walks its columns.
  if (sameWord(orientation, u"col")) {
    lineAxis = Axis::Column;
  } else if (sameWord(orientation, u"row")) {
    lineAxis = Axis::Row;
  } else {
    return std::nullopt;
  }
  Axis along = lineAxis == Axis::Row ? Axis::Column : Axis::Row;
  // Positions follow rule A; a title that matches nothing gives −1, left for walkInRange to
  // refuse.
  return Walk{lineAxis, positionA(table, line, lineAxis).index, positionA(table, from, along).index,
              positionA(table, to, along).index};
}

bool walkInRange(const IZRTable& table, const Walk& walk) {
  Axis along = walk.lineAxis == Axis::Row ? Axis::Column : Axis::Row;
  return inRange(table, walk.line, walk.lineAxis) && inRange(table, walk.from, along) &&
         inRange(table, walk.to, along);
}

using Match = bool (*)(std::string_view text, std::string_view needle);

// With an empty needle, beginsWith, endsWith and notcontains never pass; contains, notbeginsWith
// and notendsWith always pass; exact passes only empty text.
const struct {
  const char16_t* word;
  Match match;
} kMatchModes[] = {
    {u"exact", [](std::string_view t, std::string_view n) { return t == n; }},
    {u"beginsWith", [](std::string_view t, std::string_view n) { return !n.empty() && t.starts_with(n); }},
    {u"endsWith", [](std::string_view t, std::string_view n) { return !n.empty() && t.ends_with(n); }},
    {u"contains", [](std::string_view t, std::string_view n) { return t.find(n) != std::string_view::npos; }},
    {u"notexact", [](std::string_view t, std::string_view n) { return t != n; }},
    {u"notbeginsWith", [](std::string_view t, std::string_view n) { return n.empty() || !t.starts_with(n); }},
    {u"notendsWith", [](std::string_view t, std::string_view n) { return n.empty() || !t.ends_with(n); }},
    {u"notcontains",
     [](std::string_view t, std::string_view n) { return !n.empty() && t.find(n) == std::string_view::npos; }},
};

// Both −2 (given as −1) and the count (one past the last) name the end, where a removal takes the last row or
// column out of the count.
template <class Remove>
void removeAt(IZRTable& table, const char* text, Axis axis, Remove remove) {
  const int count = countOf(table, axis);
  // An empty table loses nothing, whatever the text.
  if (count == 0) return;
  int index = positionB(table, text, axis);
  // Rule B turns "-1" into −2, and both −2 and the count hand the count itself to remove; any
  // other index outside 0..count−1, such as −1 from an unknown title, removes nothing.
  if (index == -2 || index == count) {
    remove(count);
  } else if (index >= 0 && index < count) {
    remove(index);
  }
}

// An index from 0 to the count inserts there; −2 appends.
int insertionIndex(const IZRTable& table, const char* text, Axis axis) {
  const int count = countOf(table, axis);
  int index = positionB(table, text, axis);
  if (index == -2) return count;
  // With 4 rows, "5" gives 4 and appends, while "6" gives 5 and is refused as −1, which callers
  // skip.
  return index >= 0 && index <= count ? index : -1;
}

}  // namespace

int countOf(const IZRTable& table, Axis axis) {
  return axis == Axis::Row ? table.numberOfRows() : table.numberOfColumns();
}

bool inRange(const IZRTable& table, int index, Axis axis) { return index >= 0 && index < countOf(table, axis); }

Position positionA(const IZRTable& table, const char* text, Axis axis) {
  int n = TableUtil::readInt(text);
  // A number outside 1..count is not refused but looked up as a title with the same text.
  if (n >= 1 && n <= countOf(table, axis)) return {n - 1, true};
  return {titleIndex(table, text, axis), false};
}

int positionB(const IZRTable& table, const char* text, Axis axis) {
  int n = TableUtil::readInt(text);
  // No range check: "-1" gives −2 and "9" gives 8 whatever the count; callers decide.
  return n != 0 ? n - 1 : titleIndex(table, text, axis);
}

std::optional<double> columnSum(IZRTable& table, const char* column, const char* first, const char* last) {
  int c = positionA(table, column, Axis::Column).index;
  int from = positionA(table, first, Axis::Row).index;
  int to = positionA(table, last, Axis::Row).index;
  if (!inRange(table, c, Axis::Column) || !inRange(table, from, Axis::Row) || !inRange(table, to, Axis::Row))
    return std::nullopt;
  // Rows given in reverse sum to zero rather than being walked backward.
  if (to < from) return 0.0;
  ColumnType type = table.columnType(c);
  if (type == ColumnType::Integer) {
    // Unsigned addition wraps without undefined behaviour; read back as int32, 2147483647 + 1
    // gives −2147483648.
    uint32_t sum = 0;
    // The cast relies on Integer columns holding TableIntCell, as withColumnClass maps them;
    // Boolean columns are not summed and give nothing.
    for (int row = from; row <= to; ++row) sum += static_cast<uint32_t>(static_cast<TableIntCell*>(table.cellValue(row, c))->value());
    return static_cast<double>(static_cast<int32_t>(sum));
  }
  if (type == ColumnType::Real || type == ColumnType::Angle) {
    // Each partial sum is rounded to float, so large or many values lose precision as they add.
    float sum = 0.0f;
    for (int row = from; row <= to; ++row)
      sum = static_cast<float>(sum + static_cast<TableRealCell*>(table.cellValue(row, c))->value());
    return static_cast<double>(sum);
  }
  return std::nullopt;
}

std::string mergedValues(IZRTable& table, const char* orientation, const char* line, const char* from,
                         const char* to, const char* separator) {
  auto walk = walkFor(table, orientation, line, from, to);
  if (!walk) return "Invalid Expression: 'Row' or 'Col' value not entered.";
  if (!walkInRange(table, *walk)) return "Invalid target row/col or range.";
  std::string joined;
  walk->each([&](int at) {
    // The separator goes before every cell but the first, in either direction.
    if (at != walk->from) joined += separator;
    joined += walk->cell(table, at);
    return true;
  });
  return joined;
}

int searchTable(IZRTable& table, const char* needle, const char* orientation, const char* line, const char* from,
                const char* to, const char* mode) {
  Match match = nullptr;
  for (const auto& entry : kMatchModes) {
    // The mode word is compared with every entry; a word no entry names leaves match null, and the
    // search returns 0.
    if (sameWord(mode, entry.word)) match = entry.match;
  }
  if (!match) return 0;
  auto walk = walkFor(table, orientation, line, from, to);
  if (!walk || !walkInRange(table, *walk)) return 0;
  int found = 0;
  walk->each([&](int at) {
    // Records the 1-based position and ends the walk at the first match, so a reversed walk finds
    // the match nearest `from`.
    if (match(walk->cell(table, at), needle)) found = at + 1;
    return found == 0;
  });
  return found;
}

void addRow(IZRTable& table, const char* row) {
  int index = insertionIndex(table, row, Axis::Row);
  if (index >= 0) table.addRowAtIndex(index);
}

void removeRow(IZRTable& table, const char* row) {
  removeAt(table, row, Axis::Row, [&](int index) { table.removeRowAtIndex(index); });
}

void addColumn(IZRTable& table, const char* column, const char* typeWord, const char* title) {
  int index = insertionIndex(table, column, Axis::Column);
  if (index < 0) return;
  TableColumn* added = table.addColumnAtIndex(index, columnTypeForWord(typeWord));
  // Looked up again: adding may have been reported to the scripts, which may have changed the table.
  if (added && title && table.columnAtIndex(index) == added) added->setTitle(utf16(title));
}

void removeColumn(IZRTable& table, const char* column) {
  removeAt(table, column, Axis::Column, [&](int index) { table.removeColumnAtIndex(index); });
}

ColumnType columnTypeForWord(const char* word) {
  static const std::map<std::string_view, ColumnType> kWords = {
      {"string", ColumnType::Text}, {"int", ColumnType::Integer},     {"real", ColumnType::Real},
      {"bool", ColumnType::Boolean}, {"boolean", ColumnType::Boolean}, {"angle", ColumnType::Angle},
  };
  if (!word) return ColumnType::Integer;
  auto found = kWords.find(word);
  // Lookup is exact and case-sensitive: "Int" gives Integer only as the fallback.
  return found != kWords.end() ? found->second : ColumnType::Integer;
}

void copyTable(IZRTable& destination, const IZRTable& source) {
  utf16 name(destination.tableName());
  unsigned int flags = destination.flags();
  TableType type = destination.tableType();
  // Name, type and flags were saved first and are set back afterwards, so the destination keeps
  // them whatever copyTableData takes from the source.
  destination.copyTableData(source);
  destination.setTableName(name);
  destination.setTableType(type);
  destination.setFlags(flags);
}

}  // namespace zr::tables
