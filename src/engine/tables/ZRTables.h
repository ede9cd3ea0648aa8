// The table engine's script modules.
#pragma once

struct lua_State;

// `tableHelper`: the module table (also a global) with its function table `Tables` and the table handles'
// metatable "tableHelper.TableDataMT"; returns the module table.
int luaopen_tableHelper(lua_State* L);

// `aiFunctions`: A* path finding on a table grid (`pathFind`); returns the module table.
int luaopen_aiFunctions(lua_State* L);
