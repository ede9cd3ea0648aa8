// Engine-internal pieces of the state's life cycle, shared by the host's own files and its tests.
#pragma once

#include "ZREngine.h"

// Called by ZR_DestroyState just before the Lua state is closed; lets tests look at a state in its last moment.
extern void (*g_zrBeforeLuaClose)(ZR_State* state);

// Script global NativeDebugTrace.
int NativeDebugTrace(lua_State* L);

// The steps of ZR_Init after the libraries are open.
void ZR_LoadEngineFromPath(ZR_State* state, const char* resourceDir);
void ZR_InitEngine(ZR_State* state);
