// The `soundManager` module. Each function reads the manager from the top of the stack; a value that is no live
// manager makes it do nothing.
#include <lua.hpp>

#include "SoundManager.h"
#include "ZRLuaBind.h"
#include "ZRManagerBinding.h"
#include "ZRManagerModules.h"

namespace {

SoundManager* manager(lua_State* L) { return ZRSoundManagerFromLua(L, zr::lua::argIndex(L, 1)); }

int l_new(lua_State* L) {
  SoundManager** slot = zr::lua::pushObject<SoundManager>(L, nullptr, kSoundManagerMetatable);
  *slot = new SoundManager;
  return 1;
}

int l_delete(lua_State* L) {
  zr::lua::deleteObject<SoundManager>(L, zr::lua::argIndex(L, 1), kSoundManagerMetatable);
  return 0;
}

int l_makeCurrent(lua_State* L) {
  if (manager(L)) SoundManager::makeCurrent();
  return 0;
}

int l_update(lua_State* L) {
  if (SoundManager* m = manager(L)) m->update();
  return 0;
}

const luaL_Reg kFunctions[] = {
    {"new", l_new},
    {"delete", l_delete},
    {"makeCurrent", l_makeCurrent},
    {"update", l_update},
    {nullptr, nullptr},
};

}  // namespace

SoundManager* ZRSoundManagerFromLua(lua_State* L, int index) {
  return zr::lua::toObject<SoundManager>(L, index, kSoundManagerMetatable);
}

int luaopen_soundManager(lua_State* L) {
  zr::lua::openManagerModule(L, "soundManager", kFunctions, kSoundManagerMetatable);
  return 1;
}
