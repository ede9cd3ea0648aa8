#include "ScriptMap.h"

#include <lua.hpp>

#include "ZRLuaBind.h"

namespace zr::physics {

namespace {

// Stores the value on top under `object`'s key and pops it; does nothing more when there is no table.
void storeTop(lua_State* L, void* object) {
  pushScriptMap(L);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, object);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
  }
  lua_pop(L, 2);
}

}  // namespace

void pushScriptMap(lua_State* L) {
  ZR_State* state = zr::lua::engineState(L);
  int reference = state ? state->globals.__lightuserdata_to_userdata : 0;
  if (reference > 0)
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
  else
    lua_pushnil(L);
}

void mapObject(lua_State* L, void* object, int valueIndex) {
  lua_pushvalue(L, valueIndex);
  storeTop(L, object);
}

void unmapObject(lua_State* L, void* object) {
  lua_pushnil(L);
  storeTop(L, object);
}

void pushMappedObject(lua_State* L, void* object) {
  pushScriptMap(L);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
  } else {
    lua_pushnil(L);
  }
  lua_remove(L, -2);
}

}  // namespace zr::physics
