// Pieces of the table modules' bindings shared by `tableHelper` and `aiFunctions`: table handles and positions
// read from the arguments.
#pragma once

#include <lua.hpp>

#include <optional>

#include "TableQueries.h"
#include "ZRLuaBind.h"
#include "ZRTable.h"

namespace zr::tables {

inline constexpr const char* kTableMT = "tableHelper.TableDataMT";

// The live table whose handle argument k (counted back from the last) holds: a table handle userdata, else null.
ZRTable* tableArg(lua_State* L, int k);

// Argument k as a rule A position on the table, or nothing when it is neither a string nor a number.
std::optional<Position> positionArg(lua_State* L, int k, const IZRTable& table, Axis axis);

}  // namespace zr::tables
