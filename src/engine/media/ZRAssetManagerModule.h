// The `assetManager` script module: asset managers owned by the scripts as full userdata of one pointer with the
// registry metatable "AssetManager.MT", whose `__index` is the module table.
#pragma once

struct lua_State;
class ZREngineAssetManager;

inline constexpr const char* kAssetManagerMetatable = "AssetManager.MT";

// Registers the module table `assetManager` (also a global) and its metatable; returns the table.
int luaopen_assetManager(lua_State* L);

// The manager held by the value at `index` when it is an asset manager userdata whose manager is alive; null for
// any other value (for the modules that are handed a manager, such as `scenegraph`.`new`).
ZREngineAssetManager* ZRAssetManagerFromLua(lua_State* L, int index);
