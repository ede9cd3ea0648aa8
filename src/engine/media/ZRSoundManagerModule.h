// The `soundManager` script module: sound managers owned by the scripts as full userdata of one pointer with the
// registry metatable "SoundManager.MT", whose `__index` is the module table.
#pragma once

struct lua_State;
class SoundManager;

inline constexpr const char* kSoundManagerMetatable = "SoundManager.MT";

// Registers the module table `soundManager` (also a global) and its metatable; returns the table.
int luaopen_soundManager(lua_State* L);

// The manager held by the value at `index` when it is a sound manager userdata whose manager is alive; null for
// any other value.
SoundManager* ZRSoundManagerFromLua(lua_State* L, int index);
