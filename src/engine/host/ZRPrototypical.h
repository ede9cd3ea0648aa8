// The native hot paths of the scripts' prototype-based object system: instances, class tests, observers, keyed
// children and ordered arrays of keyed children.
#pragma once

#include <cstdint>

struct lua_State;

namespace ZRPrototypical {

// Registers NativePrototypicalArray, NativeHierarchicalObject, NativeObject, NativeInstanceOf and
// NativeNotifyObserversOfChange as globals.
void init(lua_State* L);

// The globals createTable(narr, nrec) and typeCode(value), which ZR_LoadLibs sets.
int createTable(lua_State* L);
int typeCode(lua_State* L);

// Restarts the process-wide generator of object keys from `seed` (tests make keys repeatable with it).
void seedObjectKeys(uint32_t seed);

}  // namespace ZRPrototypical
