// Lua binding of the document writers (library-internal; opened by luaopen_pgf).
#pragma once

struct lua_State;

// Pushes a new `pgf.writer` table and makes it the `__index` of the writers' metatable "pgf.writerMT".
void PGFPushWriterLibrary(lua_State* L);
