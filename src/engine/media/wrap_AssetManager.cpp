// The `assetManager` module. Each function reads the manager from the slot just below its one argument, or from
// the top when it takes none; a value that is no live manager makes the function do nothing.
#include <lua.hpp>

#include "ZRManagerModules.h"
#include "ZREngineAssetManager.h"
#include "ZRLuaBind.h"
#include "ZRManagerBinding.h"

namespace {

using zr::lua::argIndex;

// The manager for a function of `arguments` arguments after the manager.
ZREngineAssetManager* manager(lua_State* L, int arguments) {
  return ZRAssetManagerFromLua(L, argIndex(L, arguments + 1));
}

// The values of the table argument, read as strings, into an ordered set; empty for anything but a table.
ZREngineAssetManager::NameSet names(lua_State* L) {
  ZREngineAssetManager::NameSet set;
  int table = argIndex(L, 1);
  if (table == 0 || !lua_istable(L, table)) return set;
  lua_pushnil(L);
  while (lua_next(L, table)) {
    if (lua_isstring(L, -1)) {
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      set.emplace(text, length);
    }
    lua_pop(L, 1);
  }
  return set;
}

void pushArray(lua_State* L, const std::vector<std::string>& texts) {
  lua_createtable(L, static_cast<int>(texts.size()), 0);
  int key = 1;
  for (const std::string& text : texts) {
    lua_pushlstring(L, text.data(), text.size());
    lua_rawseti(L, -2, key++);
  }
}

int l_new(lua_State* L) {
  ZREngineAssetManager** slot = zr::lua::pushObject<ZREngineAssetManager>(L, nullptr, kAssetManagerMetatable);
  *slot = new ZREngineAssetManager(L);
  return 1;
}

int l_delete(lua_State* L) {
  zr::lua::deleteObject<ZREngineAssetManager>(L, zr::lua::argIndex(L, 1), kAssetManagerMetatable);
  return 0;
}

// Functions of the manager alone.
template <void (ZREngineAssetManager::*operation)()>
int l_call(lua_State* L) {
  if (ZREngineAssetManager* m = manager(L, 0)) (m->*operation)();
  return 0;
}

// Functions of the manager and a names table.
template <void (ZREngineAssetManager::*operation)(const ZREngineAssetManager::NameSet&)>
int l_callWithNames(lua_State* L) {
  if (ZREngineAssetManager* m = manager(L, 1)) (m->*operation)(names(L));
  return 0;
}

template <void (ZREngineAssetManager::*cleanup)(const ZREngineAssetManager::NameSet&),
          void (ZREngineAssetManager::*load)(const ZREngineAssetManager::NameSet&)>
int l_cleanupAndLoad(lua_State* L) {
  ZREngineAssetManager* m = manager(L, 1);
  if (!m) return 0;
  ZREngineAssetManager::NameSet set = names(L);
  (m->*cleanup)(set);
  (m->*load)(set);
  return 0;
}

// Functions of the manager and a text; a text that is no string does nothing.
template <void (ZREngineAssetManager::*operation)(const std::string&)>
int l_callWithText(lua_State* L) {
  ZREngineAssetManager* m = manager(L, 1);
  size_t length = 0;
  const char* text = zr::lua::textArg(L, 1, &length);
  if (m && text) (m->*operation)(std::string(text, length));
  return 0;
}

int l_loadImageForName(lua_State* L) {
  ZREngineAssetManager* m = manager(L, 1);
  if (const char* name = zr::lua::textArg(L, 1); m && name) m->imageForName(name);  // the handle goes at once
  return 0;
}

int l_loadSoundForName(lua_State* L) {
  ZREngineAssetManager* m = manager(L, 1);
  if (const char* name = zr::lua::textArg(L, 1); m && name) m->soundForName(name);
  return 0;
}

int l_lookupImageDimensions(lua_State* L) {
  ZREngineAssetManager* m = manager(L, 1);
  const char* name = zr::lua::textArg(L, 1);
  uint32_t width = 0, height = 0;
  if (!m || !name || !m->imageDimensionsForName(name, &width, &height)) return 0;
  lua_pushnumber(L, width);
  lua_pushnumber(L, height);
  return 2;
}

int l_clearForFreedImages(lua_State*) { return 0; }

template <std::vector<std::string> (ZREngineAssetManager::*list)() const>
int l_names(lua_State* L) {
  ZREngineAssetManager* m = manager(L, 0);
  if (!m) return 0;
  pushArray(L, (m->*list)());
  return 1;
}

using M = ZREngineAssetManager;

const luaL_Reg kFunctions[] = {
    {"new", l_new},
    {"delete", l_delete},
    {"reloadAllImages", l_call<&M::reloadAllImages>},
    {"loadImageForName", l_loadImageForName},
    {"loadSoundForName", l_loadSoundForName},
    {"lookupImageDimensions", l_lookupImageDimensions},
    {"unloadImage", l_callWithText<&M::unloadImage>},
    {"unloadAllImages", l_call<&M::unloadAllImages>},
    {"clearForFreedImages", l_clearForFreedImages},
    {"unloadSound", l_callWithText<&M::unloadSound>},
    {"imageNames", l_names<&M::imageNames>},
    {"soundNames", l_names<&M::soundNames>},
    {"cleanupAndLoadImages", l_cleanupAndLoad<&M::cleanupUnusedImages, &M::loadNewImages>},
    {"cleanupUnusedImages", l_callWithNames<&M::cleanupUnusedImages>},
    {"cleanupAndLoadSounds", l_cleanupAndLoad<&M::cleanupUnusedSounds, &M::loadNewSounds>},
    {"cleanupUnusedSounds", l_callWithNames<&M::cleanupUnusedSounds>},
    {"loadImages", l_callWithNames<&M::loadNewImages>},
    {"loadSounds", l_callWithNames<&M::loadNewSounds>},
    {"flushAssets", l_call<&M::flushAssets>},
    {nullptr, nullptr},
};

}  // namespace

ZREngineAssetManager* ZRAssetManagerFromLua(lua_State* L, int index) {
  return zr::lua::toObject<ZREngineAssetManager>(L, index, kAssetManagerMetatable);
}

int luaopen_assetManager(lua_State* L) {
  zr::lua::openManagerModule(L, "assetManager", kFunctions, kAssetManagerMetatable);
  return 1;
}
