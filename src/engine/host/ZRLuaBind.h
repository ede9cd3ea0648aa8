// The small binding layer every script module is written over: arguments read counted back from the top of the
// stack (never below the function's own first argument), optional values, checked userdata and metatables.
#pragma once

#include <lua.hpp>

#include "ZREngine.h"

namespace zr::lua {

// Stack index of argument k counted back from the last one (k = 1 is the last), or 0 when the function was given
// fewer than k arguments.
inline int argIndex(lua_State* L, int k) {
  int index = lua_gettop(L) - k + 1;
  return index >= 1 ? index : 0;
}

// Stack index of argument k counted from the first one (k = 1 is the first), or 0 when the function was given
// fewer than k arguments: for the functions that read their arguments by position.
inline int positionIndex(lua_State* L, int k) { return k >= 1 && k <= lua_gettop(L) ? k : 0; }

// The readers below take an absolute index as argIndex gives it; index 0 reads as a missing argument.
inline bool isNone(lua_State* L, int index) { return index == 0 || lua_isnone(L, index); }
double toNumber(lua_State* L, int index, double fallback = 0.0);
lua_Integer toInteger(lua_State* L, int index, lua_Integer fallback = 0);
// The Lua string conversion: strings and numbers give text, anything else null.
const char* toText(lua_State* L, int index, size_t* length = nullptr);
bool toBoolean(lua_State* L, int index, bool fallback = false);

// Argument k from the top, in one step.
inline double numberArg(lua_State* L, int k, double fallback = 0.0) { return toNumber(L, argIndex(L, k), fallback); }
inline lua_Integer integerArg(lua_State* L, int k, lua_Integer fallback = 0) {
  return toInteger(L, argIndex(L, k), fallback);
}
inline const char* textArg(lua_State* L, int k, size_t* length = nullptr) { return toText(L, argIndex(L, k), length); }
inline bool booleanArg(lua_State* L, int k, bool fallback = false) { return toBoolean(L, argIndex(L, k), fallback); }

// The block of a full userdata whose metatable is the registry metatable `name`, or null for any other value.
void* toUserdata(lua_State* L, int index, const char* name);

// Full userdata holding one pointer to a native object: T* stored in the block. The object is null once the
// native side has let go of it (see clearObject), so a stale script handle reads as nothing.
template <class T>
T* toObject(lua_State* L, int index, const char* name) {
  auto** slot = static_cast<T**>(toUserdata(L, index, name));
  return slot ? *slot : nullptr;
}
template <class T>
T** pushObject(lua_State* L, T* object, const char* name) {
  auto** slot = static_cast<T**>(lua_newuserdata(L, sizeof(T*)));
  *slot = object;
  luaL_getmetatable(L, name);
  lua_setmetatable(L, -2);
  return slot;
}

// Creates (or finds) the registry metatable `name` with `__index` set to a table of `methods` (may be null),
// and leaves the metatable on the stack.
void newMetatable(lua_State* L, const char* name, const luaL_Reg* methods);

// The engine state kept at registry reference 1 of every engine Lua state.
ZR_State* engineState(lua_State* L);

// The engine state held by upvalue 1 of a library function (a full userdata of one pointer).
ZR_State* upvalueState(lua_State* L);
void pushStateUpvalue(lua_State* L, ZR_State* state);

// Registers `functions` as the global library `name` with the engine state as the one upvalue of each function.
void openLibraryWithState(lua_State* L, const char* name, const luaL_Reg* functions, ZR_State* state);

// True when the global `name` holds a table.
bool globalIsTable(lua_State* L, const char* name);

// Raw field access that checks the container first: raw access to a non-table crashes this Lua.
void rawGetField(lua_State* L, int index, const char* key);

}  // namespace zr::lua
