// The `assetManager` and `soundManager` script modules. The scripts own their managers as full userdata of one
// pointer with the registry metatable "AssetManager.MT" or "SoundManager.MT", whose `__index` is the module table.
#pragma once

struct lua_State;
class SoundManager;
class ZREngineAssetManager;

inline constexpr const char* kAssetManagerMetatable = "AssetManager.MT";
inline constexpr const char* kSoundManagerMetatable = "SoundManager.MT";

// Register the module tables `assetManager` and `soundManager` (also globals) and their metatables; each returns
// its table.
int luaopen_assetManager(lua_State* L);
int luaopen_soundManager(lua_State* L);

// The manager held by the value at `index` when it is a manager userdata of that kind whose manager is alive; null
// for any other value (for the modules that are handed a manager, such as `scenegraph`.`new`).
ZREngineAssetManager* ZRAssetManagerFromLua(lua_State* L, int index);
SoundManager* ZRSoundManagerFromLua(lua_State* L, int index);
