// What the `assetManager` and `soundManager` modules share: managers the scripts own as one-pointer userdata that
// answer the module's functions as methods, and are deleted explicitly.
#pragma once

#include <lua.hpp>

#include "ZRLuaBind.h"

namespace zr::lua {

// Registers `functions` as the global module `name` and makes the registry metatable `metatable` use the module
// table as its `__index`. Leaves the module table on the stack.
inline void openManagerModule(lua_State* L, const char* name, const luaL_Reg* functions, const char* metatable) {
  luaL_register(L, name, functions);
  luaL_newmetatable(L, metatable);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

// Deletes the object of the `metatable` userdata at `index` and clears the userdata's pointer, so a second delete
// (or any later call) finds nothing.
template <class T>
void deleteObject(lua_State* L, int index, const char* metatable) {
  auto** slot = static_cast<T**>(toUserdata(L, index, metatable));
  if (!slot || !*slot) return;
  T* object = *slot;
  *slot = nullptr;
  delete object;
}

}  // namespace zr::lua
