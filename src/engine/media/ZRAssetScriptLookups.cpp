/*
 * Asks the scripts where asset files are. Each lookup pushes either a global function or a method
 * of the global `project`, then calls it unprotected with the asset name. It reads the answer off
 * the stack and pops everything it pushed.
 */
#include "ZRAssetScriptLookups.h"

#include <lua.hpp>

#include "ZRLuaCall.h"
#include "ZRScriptInterface.h"

namespace zr::assets {

namespace {

// The text of the value at `index` (strings and numbers), or the empty string.
std::string textAt(lua_State* L, int index) {
  size_t length = 0;
  // lua_isstring also accepts numbers, and lua_tolstring converts such a number to a string in
  // place on the stack. The length is kept so text with embedded zero bytes is not cut short.
  const char* text = lua_isstring(L, index) ? lua_tolstring(L, index, &length) : nullptr;
  return text ? std::string(text, length) : std::string();
}

}  // namespace

ImageLoadInfo projectGetImageLoadInfo(lua_State* L, const char* name) {
  ImageLoadInfo info;
  // Without stack room the lookup gives no image rather than calling the script.
  if (!lua_checkstack(L, 3)) return info;
  lua_getglobal(L, zr::script::projectGetImageLoadInfo);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return info;
  }
  lua_pushstring(L, name);
  // Two answers are asked for, the path and the flag. An answer the script leaves out arrives as
  // nil and reads as an empty path and false.
  ZRCallUnprotected(L, 1, 2);
  info.path = textAt(L, -2);
  info.flag = lua_toboolean(L, -1) != 0;
  lua_pop(L, 2);
  return info;
}

std::optional<std::string> projectPathFor(lua_State* L, const char* method, const char* name) {
  if (!lua_checkstack(L, 4)) return std::nullopt;
  lua_getglobal(L, zr::script::project);
  // A userdata `project` is accepted too: lua_getfield honours its `__index` metamethod.
  if (!lua_istable(L, -1) && lua_type(L, -1) != LUA_TUSERDATA) {
    lua_pop(L, 1);
    return std::nullopt;
  }
  lua_getfield(L, -1, method);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    return std::nullopt;
  }
  lua_insert(L, -2);  // project becomes the call's first argument
  lua_pushstring(L, name);
  ZRCallUnprotected(L, 2, 1);
  std::optional<std::string> path;
  // A number answer counts as a path as well, since lua_isstring accepts numbers.
  if (lua_isstring(L, -1)) path = textAt(L, -1);
  lua_pop(L, 1);
  return path;
}

}  // namespace zr::assets
