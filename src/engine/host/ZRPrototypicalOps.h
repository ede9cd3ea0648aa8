// The object system's operations on script tables, shared by its bindings. They run inside the C closures that
// wrap_Prototypical.cpp registers, whose upvalues hold the field names (see Field), so no name is hashed or
// allocated per call. Every stack index is absolute; each operation leaves the stack as it found it unless it
// says it pushes.
#pragma once

#include <lua.hpp>

namespace zr::prototypical {

// Upvalue numbers of the interned field names, in the order pushFieldNames pushes them.
enum Field : int {
  ToString = 1,
  Index,
  ChildKeys,
  ClassSet,
  Prototype,
  Observers,
  ObserveValueChange,
  ObjectKey,
  Parent,
  RemoveObjectForKey,
  FieldCount = RemoveObjectForKey,
};

// Pushes the FieldCount names, to be taken as upvalues by the closures that run these operations.
void pushFieldNames(lua_State* L);

// Pushes a new instance of the prototype at `prototype` (a plain table when that is no table); with
// `hierarchical` the instance gets an empty `_childKeys`.
void pushInstance(lua_State* L, int prototype, bool hierarchical);

bool instanceOf(lua_State* L, int value, int cls);
void notifyObservers(lua_State* L, int object, int key);

// Pushes a key "id" + six digits that `object` does not hold raw.
void pushObjectKey(lua_State* L, int object);
void setObjectForKey(lua_State* L, int object, int child, int key);
// Pushes the child that was held under `key`, or nil.
void pushRemovedObject(lua_State* L, int object, int key);

// Position of `value` among the array items up to the first nil, or 0.
int indexOfObject(lua_State* L, int array, int value);
void removeObjectAtIndex(lua_State* L, int array, lua_Integer index);
// `key` must be a stack slot of the caller's own: it is replaced by a generated key when it holds none.
void addObjectAtIndex(lua_State* L, int array, int child, lua_Integer index, int key);

void seedKeys(uint32_t seed);

}  // namespace zr::prototypical
