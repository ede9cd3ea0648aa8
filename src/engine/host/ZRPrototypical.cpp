/*
 * Implements the object system's table operations for closures whose upvalues are the names
 * pushFieldNames pushes, in Field order; pushField reads those upvalues, so none of these
 * functions works outside such a closure. A hierarchical object is a table holding a `_childKeys`
 * table. Each child is stored raw under its key, the key is marked true in `_childKeys`, and a
 * table child gets `_objectKey` and `_parent`; arrays also keep children in their array part.
 * Script callbacks run unprotected.
 */
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "ZRLuaCall.h"
#include "ZRPrototypicalOps.h"
#include "ZRRandom.h"
#include "ZRScriptInterface.h"

namespace zr::prototypical {

namespace {

// Lua's own limit on a chain of __index tables; a longer `_prototype` chain is taken to be a cycle.
constexpr int kMaxPrototypeLinks = 100;

// Entry n-1 becomes upvalue n, so the names must follow the order of Field.
const char* const kFieldNames[FieldCount] = {
    "__tostring", "__index", "_childKeys", "__classSet", "_prototype", "_observers", zr::script::observeValueChange,
    "_objectKey", "_parent", zr::script::removeObjectForKey,
};

// One generator for the whole process, seeded at start-up from the steady clock truncated to 32
// bits.
std::mt19937 g_keyEngine{static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};

inline int top(lua_State* L) { return lua_gettop(L); }
inline void pushField(lua_State* L, Field field) { lua_pushvalue(L, lua_upvalueindex(field)); }

// Pushes table[field] read raw, or nil when the value is no table (raw access to a non-table crashes this Lua).
void pushRawField(lua_State* L, int table, Field field) {
  if (!lua_istable(L, table)) {
    lua_pushnil(L);
    return;
  }
  pushField(L, field);
  lua_rawget(L, table);
}

void setRawField(lua_State* L, int table, Field field, int value) {
  pushField(L, field);
  lua_pushvalue(L, value);
  lua_rawset(L, table);
}

// Whether indexing the value can work: a table, or a value whose metatable has __index. Anything else would
// raise an error of our own making.
bool isIndexable(lua_State* L, int value) {
  if (lua_istable(L, value)) return true;
  if (!lua_getmetatable(L, value)) return false;
  lua_pushliteral(L, "__index");
  lua_rawget(L, -2);
  bool indexable = !lua_isnil(L, -1);
  lua_pop(L, 2);
  return indexable;
}

// Pushes value[field] read through metamethods (whose errors propagate), or nil when it cannot be indexed.
void pushIndexedField(lua_State* L, int value, Field field) {
  if (!isIndexable(L, value)) {
    lua_pushnil(L);
    return;
  }
  pushField(L, field);
  lua_gettable(L, value);
}

bool isCallable(lua_State* L, int value) {
  if (lua_isfunction(L, value)) return true;
  if (!luaL_getmetafield(L, value, "__call")) return false;
  lua_pop(L, 1);
  return true;
}

// Whether the value can be a table key: nil and NaN cannot.
bool isUsableKey(lua_State* L, int key) {
  int type = lua_type(L, key);
  return type != LUA_TNIL && type != LUA_TNONE && !(type == LUA_TNUMBER && std::isnan(lua_tonumber(L, key)));
}

bool isNonEmptyText(lua_State* L, int key) {
  // Type test rather than a conversion: converting a number key would change the key that gets stored.
  return lua_type(L, key) == LUA_TSTRING && lua_objlen(L, key) > 0;
}

bool holdsRaw(lua_State* L, int table, int key) {
  lua_pushvalue(L, key);
  lua_rawget(L, table);
  bool held = !lua_isnil(L, -1);
  lua_pop(L, 1);
  return held;
}

void clearRaw(lua_State* L, int table, int key) {
  lua_pushvalue(L, key);
  lua_pushnil(L);
  lua_rawset(L, table);
}

// Capped at INT_MAX - 1 so that callers can form length + 1 and i + 1 as int without overflow.
int arrayLength(lua_State* L, int array) {
  size_t length = lua_objlen(L, array);
  return length > INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(length);
}

// Starts from value's own `_prototype`, not from value, reusing one stack slot per link. A link
// that is no table reads as nil and ends the walk; after kMaxPrototypeLinks links the answer is
// false.
bool prototypeChainHolds(lua_State* L, int value, int cls) {
  int link = top(L) + 1;
  pushRawField(L, value, Prototype);
  bool found = false;
  for (int links = 0; links < kMaxPrototypeLinks && !found && !lua_isnil(L, link); ++links) {
    found = lua_rawequal(L, link, cls);
    pushRawField(L, link, Prototype);
    lua_replace(L, link);
  }
  lua_settop(L, link - 1);
  return found;
}

}  // namespace

void pushFieldNames(lua_State* L) {
  for (const char* name : kFieldNames) lua_pushstring(L, name);
}

// The prototype becomes the metatable, and its __index is set to itself so missing instance fields
// fall back to it. __tostring is read from the prototype through metamethods and written into the
// instance through the instance's.
void pushInstance(lua_State* L, int prototype, bool hierarchical) {
  lua_newtable(L);
  int instance = top(L);
  if (lua_istable(L, prototype)) {
    lua_pushvalue(L, prototype);
    lua_setmetatable(L, instance);
    pushField(L, ToString);
    pushField(L, ToString);
    lua_gettable(L, prototype);
    lua_settable(L, instance);
    pushField(L, Index);
    lua_pushvalue(L, prototype);
    lua_settable(L, prototype);
  }
  if (hierarchical) {
    pushField(L, ChildKeys);
    lua_newtable(L);
    lua_settable(L, instance);
  }
}

bool instanceOf(lua_State* L, int value, int cls) {
  int clsType = lua_type(L, cls);
  // A string or number class is compared with the Lua type name of the value, so "table" matches
  // any table and a number matches no type name.
  if (clsType == LUA_TSTRING || clsType == LUA_TNUMBER) {
    size_t length = 0;
    const char* name = lua_tolstring(L, cls, &length);
    const char* typeName = lua_typename(L, lua_type(L, value));
    return strlen(typeName) == length && memcmp(name, typeName, length) == 0;
  }
  if (!lua_istable(L, value)) return false;
  int classSet = top(L) + 1;
  pushField(L, ClassSet);
  // Read through metamethods, so an instance sees its prototype's `__classSet`; the `_prototype`
  // chain is walked only when that set is a table.
  lua_gettable(L, value);
  // A class set that is no table holds no classes.
  bool result = lua_istable(L, classSet) && (holdsRaw(L, classSet, cls) || prototypeChainHolds(L, value, cls));
  lua_settop(L, classSet - 1);
  return result;
}

// Calls observer:observeValueChange(object, key) for each item of the raw `_observers` array up to
// the first nil; an item without a callable method is skipped.
void notifyObservers(lua_State* L, int object, int key) {
  int observers = top(L) + 1;
  int observer = observers + 1;
  pushRawField(L, object, Observers);
  if (lua_istable(L, observers)) {
    for (int i = 1;; ++i) {
      lua_rawgeti(L, observers, i);
      if (lua_isnil(L, observer)) break;
      pushIndexedField(L, observer, ObserveValueChange);
      if (isCallable(L, -1)) {
        lua_pushvalue(L, observer);
        lua_pushvalue(L, object);
        lua_pushvalue(L, key);
        ZRCallUnprotected(L, 3, 0);
      }
      lua_settop(L, observers);
    }
  }
  lua_settop(L, observers - 1);
}

void pushObjectKey(lua_State* L, int object) {
  char key[16];
  for (;;) {
    // The draw spans 100000 to 999999 inclusive, so every key has six digits, e.g. "id482913",
    // eight characters within the buffer.
    int length = snprintf(key, sizeof key, "id%06d", zrUniformDraw(g_keyEngine, 100000, 999999));
    lua_pushlstring(L, key, static_cast<size_t>(length));
    if (!lua_istable(L, object) || !holdsRaw(L, object, top(L))) return;
    lua_pop(L, 1);
  }
}

// Does nothing unless object is a table with a raw `_childKeys` table and the key is usable. A
// child already under the key is removed first; a nil child stops there, making this a removal.
// All writes are raw, so object's __newindex never runs.
void setObjectForKey(lua_State* L, int object, int child, int key) {
  if (!lua_istable(L, object) || !isUsableKey(L, key)) return;
  pushRawField(L, object, ChildKeys);
  int childKeys = top(L);
  if (lua_istable(L, childKeys)) {
    if (holdsRaw(L, childKeys, key)) {
      pushRemovedObject(L, object, key);
      lua_pop(L, 1);
    }
    if (!lua_isnil(L, child)) {
      lua_pushvalue(L, key);
      lua_pushboolean(L, 1);
      lua_rawset(L, childKeys);
      if (lua_istable(L, child)) {
        setRawField(L, child, ObjectKey, key);
        setRawField(L, child, Parent, object);
      }
      lua_pushvalue(L, key);
      lua_pushvalue(L, child);
      lua_rawset(L, object);
    }
  }
  lua_settop(L, childKeys - 1);
}

// Clears object[key] raw and the key in `_childKeys`, which is read through metamethods. The
// child's `_parent` is dropped only while it still equals object; `_objectKey` stays.
void pushRemovedObject(lua_State* L, int object, int key) {
  if (!lua_istable(L, object) || !isUsableKey(L, key)) {
    lua_pushnil(L);
    return;
  }
  lua_pushvalue(L, key);
  lua_rawget(L, object);
  int child = top(L);
  if (!lua_isnil(L, child)) clearRaw(L, object, key);
  pushIndexedField(L, object, ChildKeys);
  if (lua_istable(L, -1) && holdsRaw(L, top(L), key)) clearRaw(L, top(L), key);
  lua_pop(L, 1);
  if (lua_istable(L, child)) {
    pushRawField(L, child, Parent);
    bool heldByObject = lua_equal(L, -1, object);
    lua_pop(L, 1);
    if (heldByObject) {
      pushField(L, Parent);
      lua_pushnil(L);
      lua_rawset(L, child);
    }
  }
}

// Items are compared with lua_equal, so __eq may run; e.g. value b in {a, b, c} gives 2.
int indexOfObject(lua_State* L, int array, int value) {
  if (!lua_istable(L, array) || lua_isnil(L, value)) return 0;
  for (int i = 1; i < INT_MAX; ++i) {
    lua_rawgeti(L, array, i);
    bool end = lua_isnil(L, -1);
    bool same = !end && lua_equal(L, -1, value);
    lua_pop(L, 1);
    if (end) break;
    if (same) return i;
  }
  return 0;
}

void removeObjectAtIndex(lua_State* L, int array, lua_Integer index) {
  if (!lua_istable(L, array)) return;
  int length = arrayLength(L, array);
  if (index < 1 || index > length) return;
  int at = static_cast<int>(index);
  lua_rawgeti(L, array, at);
  int child = top(L);
  pushIndexedField(L, child, ObjectKey);
  int key = top(L);
  // E.g. removing index 1 of three items leaves old items 2 and 3 at 1 and 2 and slot 3 nil.
  for (int i = at; i < length; ++i) {
    lua_rawgeti(L, array, i + 1);
    lua_rawseti(L, array, i);
  }
  lua_pushnil(L);
  lua_rawseti(L, array, length);
  // The keyed entry is dropped by the array's own removeObjectForKey, given the `_objectKey` read
  // before the shift, or nil when the child cannot be indexed.
  pushIndexedField(L, array, RemoveObjectForKey);
  if (isCallable(L, -1)) {
    lua_pushvalue(L, array);
    lua_pushvalue(L, key);
    ZRCallUnprotected(L, 2, 0);
  }
  lua_settop(L, child - 1);
}

void addObjectAtIndex(lua_State* L, int array, int child, lua_Integer index, int key) {
  pushRawField(L, array, ChildKeys);
  bool hierarchical = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!hierarchical) return;

  // A non-empty string key replaces what the array holds under it: that item's array position is
  // found and removed first. A nil, NaN or empty-string key gets a generated one; other keys are
  // used as given.
  if (isNonEmptyText(L, key)) {
    lua_pushvalue(L, key);
    lua_rawget(L, array);
    int holder = lua_isnil(L, -1) ? 0 : indexOfObject(L, array, top(L));
    lua_pop(L, 1);
    if (holder) removeObjectAtIndex(L, array, holder);
  } else if (!isUsableKey(L, key) || lua_type(L, key) == LUA_TSTRING) {
    pushObjectKey(L, array);
    lua_replace(L, key);
  }

  // A nil child would leave a hole that hides every later item.
  if (!lua_isnil(L, child)) {
    int length = arrayLength(L, array);
    // An index in 1..length inserts there, anything else appends; e.g. with length 3, index 2
    // moves items 3 and 2 to 4 and 3, while index 0 or 9 puts the child at 4.
    int at = index >= 1 && index <= length ? static_cast<int>(index) : length + 1;
    for (int i = length; i >= at; --i) {
      lua_rawgeti(L, array, i);
      lua_rawseti(L, array, i + 1);
    }
    lua_pushvalue(L, child);
    lua_rawseti(L, array, at);
  }
  setObjectForKey(L, array, child, key);
}

// Affects key generation for every Lua state in the process.
void seedKeys(uint32_t seed) { g_keyEngine.seed(seed); }

}  // namespace zr::prototypical
