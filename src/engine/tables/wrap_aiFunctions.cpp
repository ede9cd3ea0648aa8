// The `aiFunctions` module: path finding on the scripts' tables.
#include <climits>

#include "ZRAI.h"
#include "ZRTables.h"
#include "wrap_tableHelper.h"

namespace zr::tables {

namespace {

// pathFind(grid, result, start row, start column, goal row, goal column, topology): the path goes into the result
// table, which is cleared first and stays empty when there is none. Returns nothing.
int pathFind(lua_State* L) {
  ZRTable* result = tableArg(L, 6);
  if (!result) return 0;
  result->clearRows();
  ZRTable* grid = tableArg(L, 7);
  if (!grid) return 0;
  auto startRow = positionArg(L, 5, *grid, Axis::Row);
  auto startColumn = positionArg(L, 4, *grid, Axis::Column);
  auto goalRow = positionArg(L, 3, *grid, Axis::Row);
  auto goalColumn = positionArg(L, 2, *grid, Axis::Column);
  if (!startRow || !startColumn || !goalRow || !goalColumn) return 0;
  lua_Integer topology = std::clamp<lua_Integer>(lua::integerArg(L, 1), INT_MIN, INT_MAX);
  ZRAI::findPath(*grid, *result, startRow->index, startColumn->index, goalRow->index, goalColumn->index,
                 static_cast<int>(topology));
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"pathFind", pathFind},
    {nullptr, nullptr},
};

}  // namespace

}  // namespace zr::tables

int luaopen_aiFunctions(lua_State* L) {
  luaL_register(L, "aiFunctions", zr::tables::kFunctions);
  return 1;
}
