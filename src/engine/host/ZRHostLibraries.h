// The script libraries `utility` and `callbacks`, opened by ZR_Init with the engine state as their one upvalue.
#pragma once

#include <lua.hpp>

extern const luaL_Reg kZRUtilityFunctions[];
extern const luaL_Reg kZRCallbacksFunctions[];
