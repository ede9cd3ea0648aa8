/*
 * Finds the sound manager held in a Lua global, and forwards suspend and resume to the static
 * calls, which ignore the manager passed.
 */
#include "SoundManagerEntryPoints.h"

#include <lua.hpp>

#include "SoundManager.h"
#include "ZRScriptInterface.h"
#include "ZRManagerModules.h"

SoundManager* SoundManager_FromLuaState(lua_State* L) {
  if (!L) return nullptr;
  lua_getglobal(L, zr::script::sharedSoundManager);
  SoundManager* manager = ZRSoundManagerFromLua(L, lua_gettop(L));
  // Pops the pushed global whatever the lookup returned, so the stack ends as it began.
  lua_pop(L, 1);
  return manager;
}

void SoundManager_Suspend(SoundManager*) { SoundManager::suspend(); }

void SoundManager_Resume(SoundManager*) { SoundManager::resume(); }
