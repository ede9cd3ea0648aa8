/*
 * Brings an engine Lua state up and loads a game into it. ZR_Init opens the native libraries, runs
 * the first engine file found in the resource directory, and then calls ZR_InitEngine, which
 * stores registry references to the script globals the engine calls. ZR_LoadGame runs the captured
 * project loader, takes a fresh reference to the game global and passes the host facts to the
 * `devices` table, so it relies on ZR_Init having filled the references.
 */
#include <lua.hpp>

#include <cstdio>
#include <iterator>
#include <string>

#include "ZRDatabase.h"
#include "ZRHostFacts.h"
#include "ZRHostLibraries.h"
#include "ZRLog.h"
#include "ZRLuaBind.h"
#include "ZRLuaCall.h"
#include "ZRModules.h"
#include "ZRPrototypical.h"
#include "ZRScriptInterface.h"
#include "ZRStateInternal.h"

namespace {

constexpr size_t kChunkPiece = 4096;

// Tried in this order. The first file that opens and runs without error is the only one used, and
// a file that fails passes on to the next.
const char* const kEngineCandidates[] = {"engine.bin", "zr/engine/engine.lua", "engine.lua", "engine-min.lua"};

// Reads an engine file in pieces of at most 4096 bytes into one buffer.
const char* readEnginePiece(lua_State*, void* file, size_t* size) {
  static char buffer[kChunkPiece];
  *size = fread(buffer, 1, sizeof buffer, static_cast<FILE*>(file));
  // A zero count, at end of file or on a read error, ends the chunk.
  return *size ? buffer : nullptr;
}

std::string engineDirectory(const char* resourceDir) {
  std::string directory = resourceDir ? resourceDir : "";
  // Examples: "res" becomes "res/", "res\" stays as it is, and a null or empty directory becomes
  // "/".
  if (directory.empty() || (directory.back() != '/' && directory.back() != '\\')) directory += '/';
  return directory;
}

// Loads and runs one candidate; false when it is missing or failed (a failure is logged).
bool runEngineFile(ZR_State* state, const std::string& path) {
  lua_State* L = state->luaState;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return false;
  int status = lua_load(L, readEnginePiece, file, "engine");
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  fclose(file);
  if (status != 0) {
    LOGE("ZR_LoadEngineFromPath", "Failed to load %s.", path.c_str());
    ZR_Report_Error(state);
    return false;
  }
  LOGD("ZR_LoadEngineFromPath", "SUCCESS load engine from %s.", path.c_str());
  return true;
}

constexpr auto& kCapturedGlobals = zr::script::capturedGlobals;
// The cache is read as a plain array of int32 references, one per captured name and in the same
// order, so the name list and the struct must have the same count.
static_assert(std::size(kCapturedGlobals) == sizeof(ZRLuaGlobalCache) / sizeof(int32_t));

int32_t referenceRawGlobal(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_rawget(L, LUA_GLOBALSINDEX);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Calls devices:<method>(text) under its own protected call; returns its status.
int callDevicesSetter(lua_State* L, const char* method, const char* text) {
  lua_getglobal(L, zr::script::devices);
  lua_pushstring(L, text);
  // ZRCallMethod puts its trampoline below the table and the text; the trampoline calls the
  // table's method with the table as its first argument.
  return ZRCallMethod(L, method, 1, 0);
}

}  // namespace

void ZR_LoadEngineFromPath(ZR_State* state, const char* resourceDir) {
  LOGD("ZR_LoadEngineFromPath", "Attempting to load engine from %s", resourceDir ? resourceDir : "(null)");
  std::string directory = engineDirectory(resourceDir);
  for (const char* name : kEngineCandidates)
    if (runEngineFile(state, directory + name)) return;
}

void ZR_InitEngine(ZR_State* state) {
  lua_State* L = state->luaState;
  // Each reference holds the global's raw value at this moment, after the engine file has run;
  // later reassignments of the global are not seen.
  auto* fields = reinterpret_cast<int32_t*>(&state->globals);
  for (size_t i = 0; i < std::size(kCapturedGlobals); ++i)
    fields[i] = referenceRawGlobal(L, kCapturedGlobals[i]);
  LOGD("ZR_InitEngine", "Initializing the engine");
  lua_getglobal(L, zr::script::initEngine);
  ZRCallScript(L, 0, 0);
}

extern "C" void ZR_Init(ZR_State* state, const char* resourceDir, const char* saveDir) {
  if (!state || !state->luaState) return;
  ZRPrototypical::init(state->luaState);
  ZR_LoadLibs(state->luaState, resourceDir, saveDir);
  zr::lua::openLibraryWithState(state->luaState, "utility", kZRUtilityFunctions, state);
  zr::lua::openLibraryWithState(state->luaState, "callbacks", kZRCallbacksFunctions, state);
  ZR_LoadDatabaseLib(state, saveDir);
  ZR_LoadEngineFromPath(state, resourceDir);
  ZR_InitEngine(state);
}

extern "C" int32_t ZR_LoadGame(ZR_State* state, const char* projectPath) {
  if (!state || !projectPath || !*projectPath) return -1;
  lua_State* L = state->luaState;

  lua_rawgeti(L, LUA_REGISTRYINDEX, state->globals.loadProject);
  lua_pushstring(L, projectPath);
  int status = ZRCallScript(L, 1, 0, ZRReport::Message, "ZR_LoadGame");
  if (status != 0) return status;

  // The old game reference is released before a new one is taken, and -2 marks the field as
  // holding no reference. A nil game global gives -1, which the positive test never releases.
  if (state->globals.game > 0) {
    luaL_unref(L, LUA_REGISTRYINDEX, state->globals.game);
    state->globals.game = -2;
  }
  // state->strings.game is a registry reference to the global's name, so the raw lookup uses that
  // string.
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->strings.game);
  lua_rawget(L, LUA_GLOBALSINDEX);
  state->globals.game = luaL_ref(L, LUA_REGISTRYINDEX);

  if (!zr::lua::globalIsTable(L, zr::script::devices)) return status;
  const std::pair<const char*, const char*> setters[] = {
      {zr::script::setRegion, ZRGetRegion()},
      {zr::script::setLanguage, ZRGetLanguage()},
      {zr::script::setOSName, ZRGetOSName()},
      {zr::script::setOSVersion, ZRGetOSVersion()},
      {zr::script::setDeviceModel, ZRGetDeviceModel()},
  };
  // Each setter runs under its own protected call, and the status returned is that of the last
  // setter.
  for (const auto& [method, text] : setters) status = callDevicesSetter(L, method, text);
  return status;
}

extern "C" void ZR_LoadInitialScene(ZR_State* state) {
  if (!state || !state->luaState) return;
  lua_getglobal(state->luaState, zr::script::loadInitialScene);
  ZRCallScript(state->luaState, 0, 0);
}

extern "C" void ZR_SetScreenSize(ZR_State* state, int32_t width, int32_t height) {
  if (!state || !state->luaState) return;
  lua_State* L = state->luaState;
  lua_getglobal(L, zr::script::devices);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushinteger(L, width);
  lua_pushinteger(L, height);
  ZRCallMethod(L, zr::script::setScreenSize, 2, 0);
}
