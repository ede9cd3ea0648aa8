// Lua binding of the `pgf` module: the reader functions, the `parser` table holding the same two, and the
// `writer` table (wrap_PGFWriter.cpp).
#include <libxml/parser.h>
#include <lua.hpp>

#include "PGFModule.h"
#include "PGFReader.h"
#include "ZRLuaBind.h"
#include "wrap_PGFWriter.h"

namespace {

int loadFile(lua_State* L) { return PGFLoadFile(L, zr::lua::textArg(L, 1)) ? 1 : 0; }

int loadString(lua_State* L) {
  size_t length = 0;
  const char* text = zr::lua::textArg(L, 1, &length);
  return PGFLoadString(L, text, length) ? 1 : 0;
}

const luaL_Reg kReaderFunctions[] = {
    {"loadFile", loadFile},
    {"loadString", loadString},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_pgf(lua_State* L) {
  xmlInitParser();
  luaL_register(L, "pgf", kReaderFunctions);
  lua_createtable(L, 0, 2);  // pgf.parser holds the very same two functions
  for (const luaL_Reg* function = kReaderFunctions; function->name; ++function) {
    lua_getfield(L, -2, function->name);
    lua_setfield(L, -2, function->name);
  }
  lua_setfield(L, -2, "parser");
  PGFPushWriterLibrary(L);
  lua_setfield(L, -2, "writer");
  return 1;
}
