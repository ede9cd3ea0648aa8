// Script bindings of the object system. Its functions take their arguments by position (a missing one is nil);
// createTable and typeCode read theirs from the top of the stack.
#include <algorithm>

#include "ZRLuaBind.h"
#include "ZRPrototypical.h"
#include "ZRPrototypicalOps.h"

namespace {

namespace ops = zr::prototypical;

// lua_settop pads missing arguments with nil and drops extras, so the operation always sees
// indices 1 and 2. An index of 0 returns no value rather than a number.
int indexOfObject(lua_State* L) {
  lua_settop(L, 2);
  int index = ops::indexOfObject(L, 1, 2);
  if (index == 0) return 0;
  lua_pushinteger(L, index);
  return 1;
}

int addObjectAtIndex(lua_State* L) {
  lua_settop(L, 4);
  // Argument 3 is converted to an integer before the call; arguments 1, 2 and 4 are passed by
  // position.
  ops::addObjectAtIndex(L, 1, 2, zr::lua::toInteger(L, 3), 4);
  return 0;
}

int removeObjectAtIndex(lua_State* L) {
  lua_settop(L, 2);
  ops::removeObjectAtIndex(L, 1, zr::lua::toInteger(L, 2));
  return 0;
}

int createHierarchicalObject(lua_State* L) {
  lua_settop(L, 1);
  // Same operation as createObject, with the hierarchical flag set.
  ops::pushInstance(L, 1, true);
  return 1;
}

int generateRandomObjectKey(lua_State* L) {
  lua_settop(L, 1);
  ops::pushObjectKey(L, 1);
  return 1;
}

int setObjectForKey(lua_State* L) {
  lua_settop(L, 3);
  ops::setObjectForKey(L, 1, 2, 3);
  return 0;
}

int removeObjectForKey(lua_State* L) {
  lua_settop(L, 2);
  // Returns the single value pushRemovedObject leaves on the stack.
  ops::pushRemovedObject(L, 1, 2);
  return 1;
}

int createObject(lua_State* L) {
  lua_settop(L, 1);
  ops::pushInstance(L, 1, false);
  return 1;
}

int instanceOf(lua_State* L) {
  lua_settop(L, 2);
  lua_pushboolean(L, ops::instanceOf(L, 1, 2));
  return 1;
}

int notifyObserversOfChange(lua_State* L) {
  lua_settop(L, 2);
  ops::notifyObservers(L, 1, 2);
  return 0;
}

const luaL_Reg kArrayFunctions[] = {
    {"indexOfObject", indexOfObject},
    {"addObjectAtIndex", addObjectAtIndex},
    {"removeObjectAtIndex", removeObjectAtIndex},
    {nullptr, nullptr},
};

const luaL_Reg kHierarchicalFunctions[] = {
    {"create", createHierarchicalObject},
    {"generateRandomObjectKey", generateRandomObjectKey},
    {"setObjectForKey", setObjectForKey},
    {"removeObjectForKey", removeObjectForKey},
    {nullptr, nullptr},
};

const luaL_Reg kObjectFunctions[] = {
    {"create", createObject},
    {nullptr, nullptr},
};

// Every library function gets the FieldCount field names as its upvalues. luaL_openlib consumes
// them and leaves the library table, which is popped.
void openLibrary(lua_State* L, const char* name, const luaL_Reg* functions) {
  ops::pushFieldNames(L);
  luaL_openlib(L, name, functions, ops::FieldCount);
  lua_pop(L, 1);
}

void setGlobalFunction(lua_State* L, const char* name, lua_CFunction function) {
  ops::pushFieldNames(L);
  // The two global functions get the same field-name upvalues as the libraries.
  lua_pushcclosure(L, function, ops::FieldCount);
  lua_setglobal(L, name);
}

// Preallocation hints only: a negative one means none, and a huge one is capped rather than allowed to fail the
// allocation.
int tableSizeHint(lua_Integer value) { return static_cast<int>(std::clamp<lua_Integer>(value, 0, 1 << 16)); }

}  // namespace

namespace ZRPrototypical {

// Registers three libraries and two globals; each call pushes its own copy of the field names.
void init(lua_State* L) {
  openLibrary(L, "NativePrototypicalArray", kArrayFunctions);
  openLibrary(L, "NativeHierarchicalObject", kHierarchicalFunctions);
  openLibrary(L, "NativeObject", kObjectFunctions);
  setGlobalFunction(L, "NativeInstanceOf", instanceOf);
  setGlobalFunction(L, "NativeNotifyObserversOfChange", notifyObserversOfChange);
}

int createTable(lua_State* L) {
  // The array size comes from argument 2 and the hash size from argument 1, both through
  // tableSizeHint. For example, 100000 becomes 65536 and -3 becomes 0.
  lua_createtable(L, tableSizeHint(zr::lua::integerArg(L, 2)), tableSizeHint(zr::lua::integerArg(L, 1)));
  return 1;
}

int typeCode(lua_State* L) {
  // Only the top value is inspected; an empty stack yields -1, which matches no Lua type code.
  lua_pushinteger(L, lua_gettop(L) == 0 ? -1 : lua_type(L, -1));
  return 1;
}

void seedObjectKeys(uint32_t seed) { ops::seedKeys(seed); }

}  // namespace ZRPrototypical
