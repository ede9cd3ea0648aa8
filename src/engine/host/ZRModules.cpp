/*
 * Prepares a new engine Lua state. It opens every entry of kLibraries in order, registers two
 * object-system globals, puts the resource folders in front of package.path, sets PLATFORM and
 * registers the native socket, mime, crypto and system cores. The search path is changed only
 * after the package library has been opened, because prefixSearchPath reads the `package` global.
 */
#include "ZRModules.h"

#include <lua.hpp>

#include <string>

#include "PGFModule.h"
#include "ZRCryptoCore.h"
#include "ZRManagerModules.h"
#include "ZRPhysics.h"
#include "ZRPrototypical.h"
#include "ZRSceneGraph.h"
#include "ZRTables.h"

namespace {

struct ZRLibrary {
  const char* name;
  lua_CFunction open;
};

// The order in which the standard libraries and the engine modules are opened. `ffi` is never opened.
const ZRLibrary kLibraries[] = {
    {"platformWrappers", luaopen_platformWrappers},
    {"", luaopen_base},
    {LUA_LOADLIBNAME, luaopen_package},
    {LUA_OSLIBNAME, luaopen_os},
    {LUA_DBLIBNAME, luaopen_debug},
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_IOLIBNAME, luaopen_io},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},
    {LUA_JITLIBNAME, luaopen_jit},
    {LUA_BITLIBNAME, luaopen_bit},
    {"scenegraph", luaopen_scenegraph},
    {"physics", luaopen_physics},
    {"tableHelper", luaopen_tableHelper},
    {"pgf", luaopen_pgf},
    {"assetManager", luaopen_assetManager},
    {"soundManager", luaopen_soundManager},
    {"aiFunctions", luaopen_aiFunctions},
    {nullptr, nullptr},
};

const char* const kSearchFolders[] = {
    "/?.lua;",        "/zr/?.lua;",       "/libs/?.lua;",           "/libs/luasocket/?.lua;",
    "/libs/luasocket/socket/?.lua;",      "/libs/json/?.lua;",      "/libs/gatherly_glue/?.lua;",
};

// Each folder entry ends with ';', so for resourceDir "/r" the result begins
// "/r/?.lua;/r/zr/?.lua;" and the old package.path follows unchanged. When that old value is
// neither a string nor a number, only the new folders remain.
void prefixSearchPath(lua_State* L, const char* resourceDir) {
  std::string path;
  for (const char* folder : kSearchFolders) path.append(resourceDir).append(folder);
  lua_getglobal(L, LUA_LOADLIBNAME);
  lua_getfield(L, -1, "path");
  if (const char* old = lua_tostring(L, -1)) path += old;
  lua_pop(L, 1);
  lua_pushlstring(L, path.data(), path.size());
  lua_setfield(L, -2, "path");
  lua_pop(L, 1);
}

}  // namespace

void ZR_LoadLibs(lua_State* L, const char* resourceDir, const char* saveDir) {
  for (const ZRLibrary* library = kLibraries; library->open; ++library) {
    // Each opener is called through lua_call with its name as its one argument, and an error
    // raised by it is not caught here.
    lua_pushcfunction(L, library->open);
    lua_pushstring(L, library->name);
    lua_call(L, 1, 0);
  }
  lua_register(L, "createTable", ZRPrototypical::createTable);
  lua_register(L, "typeCode", ZRPrototypical::typeCode);

  prefixSearchPath(L, resourceDir ? resourceDir : "");

  lua_pushstring(L, "ios");
  lua_setglobal(L, "PLATFORM");

  luaregister_socket_core(L);
  luaregister_mime_core(L);
  luaregister_crypto_core(L);
  luaregister_system_core(L, saveDir);
}
