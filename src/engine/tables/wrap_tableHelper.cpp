// The `tableHelper` module: the scripts' tables, held as small userdata carrying each table's handle.
#include "wrap_tableHelper.h"

#include <climits>
#include <cstdint>
#include <string_view>

#include "TableFileIO.h"
#include "ZRTableLuaFactory.h"
#include "ZRTables.h"

namespace zr::tables {

// Arguments are counted back from the last, so in a script call getValue(t, row, column) the table
// is k = 3 and any extra trailing argument shifts every position. The length check makes sure the
// block holds a whole handle before it is read; a userdata without the table metatable gives null.
ZRTable* tableArg(lua_State* L, int k) {
  int index = lua::argIndex(L, k);
  auto* handle = static_cast<const uint32_t*>(lua::toUserdata(L, index, kTableMT));
  if (!handle || lua_objlen(L, index) < sizeof(uint32_t)) return nullptr;
  return ZRTable::tableForHandle(*handle);
}

// An absent argument gives nothing; otherwise positionA resolves the text on the table's axis, and
// the index it yields may still lie outside the table, which is why cell readers check inRange
// afterwards.
std::optional<Position> positionArg(lua_State* L, int k, const IZRTable& table, Axis axis) {
  const char* text = lua::textArg(L, k);
  if (!text) return std::nullopt;
  return positionA(table, text, axis);
}

namespace {

using lua::textArg;

// A number argument as an int; nothing for a value that is not a number, and the far end of the range for one
// beyond it (so a huge row number stays out of every table).
std::optional<int> intArg(lua_State* L, int k) {
  // An index of 0 stands for an absent argument.
  int index = lua::argIndex(L, k);
  if (index == 0 || !lua_isnumber(L, index)) return std::nullopt;
  lua_Number n = lua_tonumber(L, index);
  // The negated comparisons also catch NaN, which becomes INT_MIN; for example 3e9 gives INT_MAX,
  // −5e9 gives INT_MIN and 2.7 truncates to 2.
  if (!(n > INT_MIN)) return INT_MIN;
  if (!(n < INT_MAX)) return INT_MAX;
  return static_cast<int>(n);
}

// Flags and types are 32-bit fields; a number wraps into them.
std::optional<uint32_t> bitsArg(lua_State* L, int k) {
  int index = lua::argIndex(L, k);
  if (index == 0 || !lua_isnumber(L, index)) return std::nullopt;
  // The value goes through a signed integer first, so −1 arrives as 0xFFFFFFFF.
  return static_cast<uint32_t>(lua_tointeger(L, index));
}

int pushText(lua_State* L, const char* text) {
  lua_pushstring(L, text);
  return 1;
}

// The temporary utf16 lives until the end of the full expression, so its UTF-8 mirror is still
// there when lua_pushstring copies it.
int pushUnits(lua_State* L, const char16_t* units) { return pushText(L, utf16(units).utf8()); }

int pushNumber(lua_State* L, double value) {
  lua_pushnumber(L, value);
  return 1;
}

// Calls `use` with the table of argument k when it is live; returns what `use` pushed, or nothing.
template <class Use>
int withTable(lua_State* L, int k, Use use) {
  ZRTable* table = tableArg(L, k);
  return table ? use(*table) : 0;
}

// The same for a table and a required text argument.
template <class Use>
int withTableAndText(lua_State* L, int tableK, int textK, Use use) {
  // The text is read only once the table is found, so a dead table returns nothing whatever the
  // text holds.
  return withTable(L, tableK, [&](ZRTable& table) {
    const char* text = textArg(L, textK);
    return text ? use(table, text) : 0;
  });
}

int newTable(lua_State* L) {
  // The global only says whether the factory is still there (teardown clears it); the factory itself is taken
  // from the engine state, never from a value a script may have replaced.
  lua_getglobal(L, "__tablefactory");
  bool published = lua_isuserdata(L, -1);
  lua_pop(L, 1);
  ZR_State* state = lua::engineState(L);
  if (!published || !state || !state->tableFactory) return 0;
  // Argument 1, the last one given, or nil when there is none, is pinned in the registry and its
  // reference is handed to the factory with the new table.
  int value = lua::argIndex(L, 1);
  if (value) {
    lua_pushvalue(L, value);
  } else {
    lua_pushnil(L);
  }
  int reference = luaL_ref(L, LUA_REGISTRYINDEX);
  // The userdata holds only the 4-byte handle; tableArg checks this size before reading it back.
  auto* handle = static_cast<uint32_t*>(lua_newuserdata(L, sizeof(uint32_t)));
  // Reports go through the main thread, which outlives every table (a coroutine that made one may not).
  *handle = state->tableFactory->createTable(state->luaState, reference)->handle();
  // The metatable marks the userdata as a handle for tableArg and, through its __index, gives it
  // method calls.
  luaL_getmetatable(L, kTableMT);
  lua_setmetatable(L, -2);
  return 1;
}

int setId(lua_State* L) {
  // Script order is setId(table, id): the table is argument 2 counted back and the text is
  // argument 1.
  return withTableAndText(L, 2, 1, [](ZRTable& t, const char* id) { return t.setTableId(utf16(id)), 0; });
}

int setName(lua_State* L) {
  return withTableAndText(L, 2, 1, [](ZRTable& t, const char* name) { return t.setTableName(utf16(name)), 0; });
}

// setType and setFlags, getType and getFlags: 32-bit fields of the table.
template <void (ZRTable::*Set)(uint32_t)>
int setBits(lua_State* L) {
  return withTable(L, 2, [&](ZRTable& t) {
    // An argument that is not a number leaves the field as it was.
    if (auto bits = bitsArg(L, 1)) (t.*Set)(*bits);
    return 0;
  });
}

template <uint32_t (ZRTable::*Get)() const>
int getBits(lua_State* L) {
  // The field goes out as a Lua number; a double holds every 32-bit value exactly.
  return withTable(L, 1, [&](ZRTable& t) { return pushNumber(L, (t.*Get)()); });
}

int clear(lua_State* L) {
  return withTable(L, 1, [](ZRTable& t) { return t.clear(), 0; });
}

int clearRows(lua_State* L) {
  return withTable(L, 1, [](ZRTable& t) { return t.clearRows(), 0; });
}

// The cell at the row and column of arguments rowK and rowK − 1, both in range; its indices to `use`, which
// pushes its results. `outside` runs when a position is not found or out of range.
template <class Use, class Outside>
int withCell(lua_State* L, ZRTable& t, int rowK, Use use, Outside outside) {
  // Row comes before column in the script's call: setValue(table, row, column, value) gives rowK =
  // 3 with the column at 2. A position that cannot be read returns nothing at all; only a readable
  // one outside the table runs outside.
  auto row = positionArg(L, rowK, t, Axis::Row);
  auto column = positionArg(L, rowK - 1, t, Axis::Column);
  if (!row || !column) return 0;
  if (!inRange(t, row->index, Axis::Row) || !inRange(t, column->index, Axis::Column)) return outside();
  return use(row->index, column->index);
}

int setValue(lua_State* L) {
  return withTable(L, 4, [&](ZRTable& t) {
    return withCell(
        L, t, 3,
        [&](int row, int column) {
          // Strings, and numbers, which lua_isstring also accepts, are stored as text; a boolean
          // is stored as 1 or 0; any other value changes nothing.
          int value = lua::argIndex(L, 1);
          if (value && lua_isstring(L, value)) {
            t.setCellValue(row, column, utf16(lua_tostring(L, value)));
          } else if (value && lua_isboolean(L, value)) {
            t.setCellValue(row, column, lua_toboolean(L, value) ? 1 : 0);
          }
          return 0;
        },
        [] { return 0; });
  });
}

int getValue(lua_State* L) {
  return withTable(L, 3, [&](ZRTable& t) {
    return withCell(
        L, t, 2,
        [&](int row, int column) {
          // The cell is read by its column's type: integers and booleans from an integer cell,
          // reals and angles from a real cell, every other type as its text. A position outside
          // the table reads as an empty string.
          ITableCell* cell = t.cellValue(row, column);
          switch (t.columnType(column)) {
            case ColumnType::Integer:
              lua_pushinteger(L, static_cast<TableIntCell*>(cell)->value());
              return 1;
            case ColumnType::Boolean:
              lua_pushboolean(L, static_cast<TableIntCell*>(cell)->value() != 0);
              return 1;
            case ColumnType::Real:
            case ColumnType::Angle:
              return pushNumber(L, static_cast<TableRealCell*>(cell)->value());
            default: {
              utf16 text;
              cell->stringValue(text);
              return pushText(L, text.utf8());
            }
          }
        },
        [&] { return pushText(L, ""); });
  });
}

template <Axis axis>
int getNumber(lua_State* L) {
  return withTable(L, 2, [&](ZRTable& t) {
    auto position = positionArg(L, 1, t, axis);
    if (!position) return 0;
    lua_pushinteger(L, position->index + 1);  // a number given, or the title's row or column (0 for none)
    return 1;
  });
}

template <Axis axis>
int getCount(lua_State* L) {
  return withTable(L, 1, [&](ZRTable& t) {
    lua_pushinteger(L, countOf(t, axis));
    return 1;
  });
}

int getColumnSum(lua_State* L) {
  return withTable(L, 4, [&](ZRTable& t) {
    // Script order is getColumnSum(table, column, first, last); all three texts are required.
    const char *column = textArg(L, 3), *first = textArg(L, 2), *last = textArg(L, 1);
    if (!column || !first || !last) return 0;
    auto sum = columnSum(t, column, first, last);
    // When columnSum yields no sum, an empty string is pushed in place of a number.
    return sum ? pushNumber(L, *sum) : pushText(L, "");
  });
}

int getMergedValues(lua_State* L) {
  return withTable(L, 6, [&](ZRTable& t) {
    // Script order is table, orientation, line, from, to, separator; every text is required.
    const char *orientation = textArg(L, 5), *line = textArg(L, 4), *from = textArg(L, 3), *to = textArg(L, 2),
               *separator = textArg(L, 1);
    if (!orientation || !line || !from || !to || !separator) return 0;
    return pushText(L, mergedValues(t, orientation, line, from, to, separator).c_str());
  });
}

int getColumnHeader(lua_State* L) {
  return withTable(L, 2, [&](ZRTable& t) {
    auto column = positionArg(L, 1, t, Axis::Column);
    if (!column) return 0;
    bool found = inRange(t, column->index, Axis::Column);
    // Two results: the title and the column type as an integer, or an empty string and 0 when the
    // column is outside the table.
    pushUnits(L, found ? t.columnTitle(column->index) : u"");
    lua_pushinteger(L, found ? static_cast<int>(t.columnType(column->index)) : 0);
    return 2;
  });
}

int getRowName(lua_State* L) {
  return withTable(L, 2, [&](ZRTable& t) {
    auto row = positionArg(L, 1, t, Axis::Row);
    if (!row) return 0;
    // A row outside the table gives an empty string; a position that cannot be read gives nothing.
    return pushUnits(L, inRange(t, row->index, Axis::Row) ? t.rowTitle(row->index) : u"");
  });
}

int loadFromFile(lua_State* L) {
  return withTableAndText(L, 2, 1, [](ZRTable& t, const char* path) { return t.loadTable(utf16(path)), 0; });
}

int saveTableData(lua_State* L) {
  return withTableAndText(L, 2, 1, [](ZRTable& t, const char* path) { return t.saveTable(utf16(path), false), 0; });
}

// directory + name + ".xml" for the table of the middle argument; names that would leave the directory are
// refused.
template <class Use>
int withTableFile(lua_State* L, Use use) {
  return withTable(L, 2, [&](ZRTable& t) {
    // Script order is (directory, table, name); the lengths read with the texts are passed on
    // instead of being measured again.
    size_t directoryLength = 0, nameLength = 0;
    const char* directory = textArg(L, 3, &directoryLength);
    const char* name = textArg(L, 1, &nameLength);
    if (!directory || !name) return 0;
    auto path = tableFileInDirectory(std::string_view(directory, directoryLength), std::string_view(name, nameLength));
    // When tableFileInDirectory refuses the name, nothing is loaded or saved and nothing is
    // reported; the script gets no result either way.
    if (path) use(t, utf16(path->c_str()));
    return 0;
  });
}

int saveTableToDatabase(lua_State* L) {
  return withTableFile(L, [](ZRTable& t, const utf16& path) { t.saveTable(path, false); });
}

int searchTable(lua_State* L) {
  return withTable(L, 7, [&](ZRTable& t) {
    const char *needle = textArg(L, 6), *orientation = textArg(L, 5), *line = textArg(L, 4), *from = textArg(L, 3),
               *to = textArg(L, 2), *mode = textArg(L, 1);
    if (!needle || !orientation || !line || !from || !to || !mode) return 0;
    // Script order is table, needle, orientation, line, from, to, mode; the search's answer is
    // pushed as an integer.
    lua_pushinteger(L, zr::tables::searchTable(t, needle, orientation, line, from, to, mode));
    return 1;
  });
}

int loadTableFromDatabase(lua_State* L) {
  return withTableFile(L, [](ZRTable& t, const utf16& path) { t.loadUnecryptedTable(path); });
}

int addRow(lua_State* L) {
  return withTableAndText(L, 2, 1, [](ZRTable& t, const char* row) { return zr::tables::addRow(t, row), 0; });
}

int removeRow(lua_State* L) {
  return withTableAndText(L, 2, 1, [](ZRTable& t, const char* row) { return zr::tables::removeRow(t, row), 0; });
}

int addColumn(lua_State* L) {
  // Only the column text is required; the two texts after it are passed as read, possibly null.
  return withTableAndText(L, 4, 3, [&](ZRTable& t, const char* column) {
    zr::tables::addColumn(t, column, textArg(L, 2), textArg(L, 1));
    return 0;
  });
}

int removeColumn(lua_State* L) {
  return withTableAndText(L, 2, 1, [](ZRTable& t, const char* column) {
    zr::tables::removeColumn(t, column);
    return 0;
  });
}

// Names row or column number − 1, given as an integer from 1 to the count.
template <Axis axis>
int setLineName(lua_State* L) {
  return withTableAndText(L, 3, 1, [&](ZRTable& t, const char* name) {
    // The script gives a 1-based number, so setRowName(table, 1, name) names row 0; a number out
    // of range, or not a number, changes nothing.
    auto number = intArg(L, 2);
    if (!number || !inRange(t, *number - 1, axis)) return 0;
    if (axis == Axis::Row) {
      t.setRowTitle(*number - 1, utf16(name));
    } else {
      t.setColumnTitle(*number - 1, utf16(name));
    }
    return 0;
  });
}

int setColumnType(lua_State* L) {
  return withTable(L, 3, [&](ZRTable& t) {
    auto column = positionArg(L, 2, t, Axis::Column);
    auto type = intArg(L, 1);
    // A negative column index is refused; the type number is cast to ColumnType as given.
    if (column && type && column->index >= 0) t.setColumnType(column->index, static_cast<ColumnType>(*type));
    return 0;
  });
}

int copyTable(lua_State* L) {
  // Script order is copyTable(destination, source); both must be live for anything to happen.
  ZRTable* destination = tableArg(L, 2);
  ZRTable* source = tableArg(L, 1);
  if (destination && source) zr::tables::copyTable(*destination, *source);
  return 0;
}

int getRowString(lua_State* L) {
  return withTable(L, 2, [&](ZRTable& t) {
    auto number = intArg(L, 1);
    if (!number) return 0;
    utf16 text;
    // The 1-based number is passed as the index one lower, so 1 reads row 0.
    t.getRowString(*number - 1, text);
    return pushText(L, text.utf8());
  });
}

int setRowString(lua_State* L) {
  return withTableAndText(L, 3, 1, [&](ZRTable& t, const char* text) {
    // The same 1-based numbering as getRowString: 1 writes row 0.
    if (auto number = intArg(L, 2)) t.setRowString(*number - 1, utf16(text).c_str());
    return 0;
  });
}

// Handles own nothing: the tables belong to the engine state's factory.
int collectHandle(lua_State*) { return 0; }

// Each name becomes a method on the Tables table; type and flags share one setter and one getter
// template, each bound to a member of ZRTable.
const luaL_Reg kTablesFunctions[] = {
    {"new", newTable},
    {"setId", setId},
    {"setName", setName},
    {"setType", setBits<&ZRTable::setTableType>},
    {"getType", getBits<&ZRTable::tableType>},
    {"setFlags", setBits<&ZRTable::setFlags>},
    {"getFlags", getBits<&ZRTable::flags>},
    {"clear", clear},
    {"clearRows", clearRows},
    {"setValue", setValue},
    {"getValue", getValue},
    {"getRowNumber", getNumber<Axis::Row>},
    {"getColNumber", getNumber<Axis::Column>},
    {"getNumRows", getCount<Axis::Row>},
    {"getNumCols", getCount<Axis::Column>},
    {"getColumnSum", getColumnSum},
    {"getMergedValues", getMergedValues},
    {"getColumnHeader", getColumnHeader},
    {"getRowName", getRowName},
    {"loadFromFile", loadFromFile},
    {"saveTableData", saveTableData},
    {"saveTableToDatabase", saveTableToDatabase},
    {"searchTable", searchTable},
    {"loadTableFromDatabase", loadTableFromDatabase},
    {"addRow", addRow},
    {"removeRow", removeRow},
    {"addColumn", addColumn},
    {"removeColumn", removeColumn},
    {"setRowName", setLineName<Axis::Row>},
    {"setColumnName", setLineName<Axis::Column>},
    {"setColumnType", setColumnType},
    {"copyTable", copyTable},
    {"getRowString", getRowString},
    {"setRowString", setRowString},
    {nullptr, nullptr},
};

}  // namespace

}  // namespace zr::tables

// The module table is registered empty and the functions go into a separate table, stored as its
// Tables field and also used as the handles' __index, so t:getValue(r, c) reaches getValue with t
// as its first argument.
int luaopen_tableHelper(lua_State* L) {
  static const luaL_Reg kNoFunctions[] = {{nullptr, nullptr}};
  luaL_register(L, "tableHelper", kNoFunctions);
  lua_newtable(L);
  // With a null name, luaL_register fills the table on top of the stack, the new functions table.
  luaL_register(L, nullptr, zr::tables::kTablesFunctions);
  luaL_newmetatable(L, zr::tables::kTableMT);
  lua_pushcfunction(L, zr::tables::collectHandle);
  lua_setfield(L, -2, "__gc");
  // Index −2 is the functions table, just under the metatable on top.
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, "__index");
  // Pops the metatable, leaving the module table and the functions table.
  lua_pop(L, 1);
  // Stores the functions table as tableHelper.Tables, leaving the module table as the one result.
  lua_setfield(L, -2, "Tables");
  return 1;
}
