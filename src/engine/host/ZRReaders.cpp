#include <lua.hpp>

#include <initializer_list>

#include "ZREngine.h"
#include "ZRLuaBind.h"
#include "ZRScriptInterface.h"

namespace {

// A chain of field reads from a global, done inside lua_cpcall so a failing __index never escapes to the caller.
struct FieldChain {
  const char* global;
  std::initializer_list<const char*> fields;
  bool found = false;
  bool isNumber = false;
  lua_Number number = 0;
};

int readFieldChain(lua_State* L) {
  auto* chain = static_cast<FieldChain*>(lua_touserdata(L, 1));
  lua_getglobal(L, chain->global);
  for (const char* field : chain->fields) {
    if (!lua_istable(L, -1) && !lua_isuserdata(L, -1)) return 0;
    lua_getfield(L, -1, field);
    lua_remove(L, -2);
  }
  chain->found = true;
  chain->isNumber = lua_isnumber(L, -1) != 0;
  if (chain->isNumber) chain->number = lua_tonumber(L, -1);
  return 0;
}

// The number at the end of the chain, or 0 when a link is missing or the value is not a number.
lua_Number readNumber(lua_State* L, FieldChain chain) {
  if (lua_cpcall(L, readFieldChain, &chain) != 0) lua_pop(L, 1);
  return chain.found && chain.isNumber ? chain.number : 0;
}

}  // namespace

extern "C" bool ZR_isGameReady(ZR_State* state) {
  if (!state || !state->luaState || state->globals.game <= 0) return false;
  lua_rawgeti(state->luaState, LUA_REGISTRYINDEX, state->globals.game);
  bool isTable = lua_istable(state->luaState, -1);
  lua_pop(state->luaState, 1);
  return isTable;
}

extern "C" void ZR_GetIntendedDisplaySize(ZR_State* state, int32_t* width, int32_t* height) {
  if (!state || !state->luaState) return;
  lua_State* L = state->luaState;
  auto dimension = [L](const char* name) {
    using namespace zr::script;
    return static_cast<int32_t>(readNumber(L, {game, {attributes, displaySize, name, value}}));
  };
  if (width) *width = dimension(zr::script::width);
  if (height) *height = dimension(zr::script::height);
}

extern "C" int32_t ZR_JoystickGetPlayerType(ZR_State* state) {
  using namespace zr::script;
  if (!state || !state->luaState || !zr::lua::globalIsTable(state->luaState, game)) return -1;
  return static_cast<int32_t>(readNumber(state->luaState, {game, {attributes, playerType, value}}));
}

extern "C" int32_t ZR_GetResolutionIndependenceLua(lua_State* L) {
  ZR_State* state = zr::lua::engineState(L);
  if (!state || state->globals.game <= 0) return 0;
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->globals.game);
  // Before a game is loaded there is nothing to index: answer 0 rather than raise.
  if (!lua_istable(L, -1) && !lua_isuserdata(L, -1)) {
    lua_pop(L, 1);
    return 0;
  }
  // Called while a script call is under way: an error raised by __index unwinds into it.
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->strings.resolutionIndependence);
  lua_gettable(L, -2);
  auto value = static_cast<int32_t>(lua_isnumber(L, -1) ? lua_tointeger(L, -1) : 0);
  lua_pop(L, 2);
  return value;
}
