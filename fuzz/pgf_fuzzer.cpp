// pgf documents: the XML reader that turns a game document into nested script tables (pgf.loadString; pgf.loadFile
// deciphers first and then reads the same way).
#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "PGFReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua_State* L = luaL_newstate();
  bool loaded = PGFLoadString(L, reinterpret_cast<const char*>(data), size);
  zrfuzz::require(lua_gettop(L) == (loaded ? 1 : 0), "a load leaves exactly its result on the stack");
  zrfuzz::require(!loaded || lua_istable(L, -1), "a load gives the root element's table");
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
