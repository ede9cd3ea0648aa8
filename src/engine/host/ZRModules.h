// Registration of the Lua standard libraries and the engine's native modules on a new engine state.
#pragma once

#include "ZREngine.h"

void ZR_LoadLibs(lua_State* L, const char* resourceDir, const char* saveDir);

// Registers `opener`'s table under the dotted module name (package.loaded and the nested globals).
void zrRegisterDottedModule(lua_State* L, const char* name, int (*opener)(lua_State*));

// LuaSocket's two native cores.
void luaregister_socket_core(lua_State* L);
void luaregister_mime_core(lua_State* L);

// `platformWrappers` (time, music, clock, debug log), opened before the standard libraries.
int luaopen_platformWrappers(lua_State* L);
// `system.core` (documents directory, path joining, HTTP); its directory is taken from saveDir.
void luaregister_system_core(lua_State* L, const char* saveDir);
