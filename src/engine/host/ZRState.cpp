/*
 * Creates and tears down the engine state. ZR_NewState pairs a heap ZR_State with a fresh Lua
 * state and random generator, and expects the state pointer to be registry reference 1. It then
 * caches four key strings as registry references and installs the panic handler, the table factory
 * global and NativeDebugTrace. ZR_DestroyState undoes this in a fixed order: database, factory,
 * script shutdown, generator and cached references, all before the g_zrBeforeLuaClose hook and
 * lua_close.
 */
#include <lua.hpp>

#include <cstring>
#include <new>
#include <string>

#include "ZRDatabase.h"
#include "ZRLog.h"
#include "ZRLuaCall.h"
#include "ZRRandom.h"
#include "ZRScriptInterface.h"
#include "ZRStateInternal.h"
#include "ZRTableLuaFactory.h"

void (*g_zrBeforeLuaClose)(ZR_State* state) = nullptr;

namespace {

// Value left in a released field; only positive values are treated as live, so a second release
// skips it.
constexpr int32_t kReleasedReference = -2;

void referenceString(lua_State* L, const char* text, int32_t* field) {
  lua_pushstring(L, text);
  *field = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Releases every reference of a cache record of int32_t fields, in field order.
template <class Cache>
void releaseReferences(lua_State* L, Cache& cache) {
  // Every member of Cache must be an int32_t with no padding, or other bytes would be read as
  // references.
  auto* fields = reinterpret_cast<int32_t*>(&cache);
  for (size_t i = 0; i < sizeof(Cache) / sizeof(int32_t); ++i) {
    if (fields[i] > 0) luaL_unref(L, LUA_REGISTRYINDEX, fields[i]);
    fields[i] = kReleasedReference;
  }
}

}  // namespace

extern "C" ZR_State* ZR_NewState(void) {
  auto* state = new (std::nothrow) ZR_State{};
  if (!state) return nullptr;
  state->random = new ZRRandom();
  // The generator is made engine-wide before the Lua state exists, so the failure path below must
  // unset it before deleting it.
  zrSetEngineRandom(state->random);
  state->luaState = luaL_newstate();
  if (!state->luaState) {
    zrSetEngineRandom(nullptr);
    delete state->random;
    delete state;
    return nullptr;
  }
  lua_State* L = state->luaState;

  // In a fresh Lua state this is the first reference taken, so it should be 1; any other number is
  // only logged, and creation goes on.
  lua_pushlightuserdata(L, state);
  int reference = luaL_ref(L, LUA_REGISTRYINDEX);
  if (reference != 1) LOGE("Lua", "ZR_State reference error. %d != %d", reference, 1);
  ZRKeepErrorHandler(L);

  referenceString(L, "game", &state->strings.game);
  referenceString(L, "resolution", &state->strings.resolution);
  referenceString(L, "networkEnabled", &state->strings.networkEnabled);
  referenceString(L, "resolutionIndependence", &state->strings.resolutionIndependence);

  lua_atpanic(L, ZRLuaPanic);

  state->tableFactory = new ZRTableLuaFactory();
  lua_pushlightuserdata(L, state->tableFactory);
  lua_setglobal(L, "__tablefactory");

  lua_pushcfunction(L, NativeDebugTrace);
  lua_setglobal(L, "NativeDebugTrace");
  return state;
}

extern "C" void ZR_DestroyState(ZR_State* state) {
  if (!state) return;
  lua_State* L = state->luaState;

  // The database goes first, while the Lua state and its library are still alive.
  ZRDatabaseClose(state->database);
  state->database = nullptr;

  // The factory is deleted through the state's own pointer; the global only loses its value.
  delete state->tableFactory;
  state->tableFactory = nullptr;
  lua_pushnil(L);
  lua_setglobal(L, "__tablefactory");

  // The script shutdown runs after the factory is gone, and any error it raises is dropped.
  lua_getglobal(L, zr::script::shutdownEngine);
  ZRCallDroppingErrors(L, 0, 0);

  // Unset only if it is still this state's generator, so one installed by a newer state stays in
  // place.
  if (&zrEngineRandom() == state->random) zrSetEngineRandom(nullptr);
  delete state->random;
  state->random = nullptr;

  // Released while the registry still exists; afterwards every field holds kReleasedReference.
  releaseReferences(L, state->globals);
  releaseReferences(L, state->strings);

  if (g_zrBeforeLuaClose) g_zrBeforeLuaClose(state);
  lua_close(L);
  delete state;
}

int NativeDebugTrace(lua_State* L) {
  int count = lua_gettop(L);
  if (count == 0) return 0;
  // A lone string or number is logged as it is, without calling tostring.
  if (count == 1 && (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER)) {
    LOGD("Lua", "%s", lua_tostring(L, 1));
    return 0;
  }
  // Joining stops at the first piece that would bring the text to 4094 bytes; with 4090 bytes
  // joined, the piece "abcd" gives 4094, which does not fit.
  constexpr size_t kLimit = 4094;
  std::string joined;
  lua_getglobal(L, zr::script::tostring);
  for (int i = 1; i <= count; ++i) {
    // tostring stays at the stack top and is copied each round because the call consumes the
    // function.
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    ZRCallUnprotected(L, 1, 1);
    // __tostring may hand back something that is not text.
    const char* piece = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(null)";
    if (i > 1) joined += ' ';
    bool fits = joined.size() + strlen(piece) < kLimit;
    if (fits) joined += piece;
    lua_pop(L, 1);
    if (!fits) break;
  }
  // Pops the tostring function left below the results.
  lua_pop(L, 1);
  LOGD("Lua", "%s", joined.c_str());
  return 0;
}

extern "C" FILE* zr_fopen(const char* path, const char* mode) { return fopen(path, mode); }
