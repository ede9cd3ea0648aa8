// The scripts' table `__lightuserdata_to_userdata`, which maps each live body and fixture (keyed by a light
// userdata of its address) to its script handle. The module reaches it through the reference the engine state took
// when the engine started, and touches no other key of it.
#pragma once

struct lua_State;

namespace zr::physics {

// Pushes the table, or nil before the engine has taken its reference (or after it gave it back).
void pushScriptMap(lua_State* L);
// Stores the value at stack index `valueIndex` under `object`'s key.
void mapObject(lua_State* L, void* object, int valueIndex);
// Clears `object`'s entry.
void unmapObject(lua_State* L, void* object);
// Pushes `object`'s entry, or nil.
void pushMappedObject(lua_State* L, void* object);

}  // namespace zr::physics
