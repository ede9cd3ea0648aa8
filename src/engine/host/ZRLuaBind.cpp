/*
 * Implements the readers and helpers declared in ZRLuaBind.h over the Lua C API. The readers treat
 * index 0, which argIndex gives for a missing argument, as absent and return their fallback or
 * null.
 */
#include "ZRLuaBind.h"

namespace zr::lua {

double toNumber(lua_State* L, int index, double fallback) {
  // lua_isnumber also accepts numeric strings, so "12" reads as 12.
  if (index == 0 || !lua_isnumber(L, index)) return fallback;
  return lua_tonumber(L, index);
}

lua_Integer toInteger(lua_State* L, int index, lua_Integer fallback) {
  if (index == 0 || !lua_isnumber(L, index)) return fallback;
  return lua_tointeger(L, index);
}

const char* toText(lua_State* L, int index, size_t* length) {
  if (index == 0 || !lua_isstring(L, index)) {
    if (length) *length = 0;
    return nullptr;
  }
  // For a number argument, lua_tolstring turns the stack value itself into a string.
  return lua_tolstring(L, index, length);
}

bool toBoolean(lua_State* L, int index, bool fallback) {
  if (isNone(L, index)) return fallback;
  // nil and false read as false, and any other present value reads as true.
  return lua_toboolean(L, index) != 0;
}

void* toUserdata(lua_State* L, int index, const char* name) {
  if (index == 0 || lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  if (!lua_getmetatable(L, index)) return nullptr;
  luaL_getmetatable(L, name);
  // An unregistered name pushes nil, which never equals a real metatable.
  bool matches = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return matches ? lua_touserdata(L, index) : nullptr;
}

void newMetatable(lua_State* L, const char* name, const luaL_Reg* methods) {
  // luaL_newmetatable pushes the existing metatable in this case too, so the caller finds it on
  // the stack either way.
  if (!luaL_newmetatable(L, name)) return;  // already made for this state
  lua_newtable(L);
  if (methods) luaL_register(L, nullptr, methods);
  lua_setfield(L, -2, "__index");
}

ZR_State* engineState(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, 1);
  auto* state = static_cast<ZR_State*>(lua_type(L, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr);
  lua_pop(L, 1);
  return state;
}

ZR_State* upvalueState(lua_State* L) {
  auto** slot = static_cast<ZR_State**>(lua_touserdata(L, lua_upvalueindex(1)));
  return slot ? *slot : nullptr;
}

void pushStateUpvalue(lua_State* L, ZR_State* state) {
  auto** slot = static_cast<ZR_State**>(lua_newuserdata(L, sizeof(ZR_State*)));
  *slot = state;
}

void openLibraryWithState(lua_State* L, const char* name, const luaL_Reg* functions, ZR_State* state) {
  pushStateUpvalue(L, state);
  // luaL_openlib takes the pointer userdata as the shared upvalue and leaves the library table,
  // which is popped.
  luaL_openlib(L, name, functions, 1);
  lua_pop(L, 1);
}

bool globalIsTable(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  bool isTable = lua_istable(L, -1);
  lua_pop(L, 1);
  return isTable;
}

void rawGetField(lua_State* L, int index, const char* key) {
  if (!lua_istable(L, index)) {
    lua_pushnil(L);
    return;
  }
  // Relative indices become absolute before the key is pushed, and pseudo-indices are kept.
  // Example: index -1 with 5 values on the stack becomes 5.
  int absolute = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
  lua_pushstring(L, key);
  lua_rawget(L, absolute);
}

}  // namespace zr::lua
