// The `pgf` script module: the document reader (pgf.loadFile, pgf.loadString, and the same two in pgf.parser)
// and the document writers (pgf.writer, whose writers carry the registry metatable "pgf.writerMT").
#pragma once

struct lua_State;

// Opens the module as the global table `pgf` and leaves it on the stack.
int luaopen_pgf(lua_State* L);
