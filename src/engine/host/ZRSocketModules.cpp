#include <lua.hpp>

#include "ZRModules.h"

extern "C" {
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

void zrRegisterDottedModule(lua_State* L, const char* name, int (*opener)(lua_State*)) {
  static const luaL_Reg kNone[] = {{nullptr, nullptr}};
  // luaL_register stores the table in package.loaded and builds the nested globals (socket.core, ...).
  luaL_register(L, name, kNone);
  int module = lua_gettop(L);
  // The opener may build a table of its own: copy what it made into the registered one.
  int base = lua_gettop(L);
  lua_pushcfunction(L, opener);
  lua_call(L, 0, LUA_MULTRET);
  if (lua_gettop(L) > base && lua_istable(L, base + 1) && !lua_rawequal(L, base + 1, module)) {
    lua_pushnil(L);
    while (lua_next(L, base + 1)) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, module);
    }
  }
  lua_settop(L, module - 1);
}

void luaregister_socket_core(lua_State* L) {
  zrRegisterDottedModule(L, "socket.core", luaopen_socket_core);
  // Scripts see the version their Lua half of the library was written for; this core offers a superset of it.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, "socket.core");
  if (lua_istable(L, -1)) {
    lua_pushliteral(L, "LuaSocket 2.0.2");
    lua_setfield(L, -2, "_VERSION");
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "_DEBUG");
  }
  lua_pop(L, 2);
}

void luaregister_mime_core(lua_State* L) { zrRegisterDottedModule(L, "mime.core", luaopen_mime_core); }
