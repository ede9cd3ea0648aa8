/*
 * Builds the physics module table and the handles scripts hold for engine objects. Worlds,
 * definitions, shapes and vertex arrays are userdata owning a pointer, freed by their __gc. Bodies
 * and fixtures are userdata holding a LiveHandle of pointer and serial and own nothing. The
 * engine's object can therefore vanish while the script keeps the handle, and liveObject decides
 * whether the handle still names one. Each pushed body or fixture handle is also entered in the
 * script map.
 */
#include "wrap_physics.h"

#include "LiveObjects.h"
#include "ScriptMap.h"
#include "Units.h"
#include "ZRPhysics.h"

namespace zr::physics {

namespace {

template <class T>
T* liveArg(lua_State* L, int k, const char* metatable) {
  // Null when the value is not a userdata of this metatable or the object it names is no longer
  // live.
  auto* handle = static_cast<LiveHandle*>(zr::lua::toUserdata(L, zr::lua::argIndex(L, k), metatable));
  return handle ? static_cast<T*>(liveObject(*handle)) : nullptr;
}

void pushLive(lua_State* L, void* object, const char* metatable) {
  auto* handle = static_cast<LiveHandle*>(lua_newuserdata(L, sizeof(LiveHandle)));
  *handle = LiveHandle{object, serialOf(object)};
  luaL_getmetatable(L, metatable);
  lua_setmetatable(L, -2);
  mapObject(L, object, -1);
}

struct ObjectType {
  const char* name;
  const char* metatable;
  const luaL_Reg* functions;
  lua_CFunction collect;  // null for handles that own nothing
};

const ObjectType kTypes[] = {
    {"World", kWorldMT, kWorldFunctions, collectWorld},
    {"BodyDefinition", kBodyDefinitionMT, kBodyDefinitionFunctions, collectBodyDefinition},
    {"Body", kBodyMT, kBodyFunctions, nullptr},
    {"FixtureDefinition", kFixtureDefinitionMT, kFixtureDefinitionFunctions, collectFixtureDefinition},
    {"Fixture", kFixtureMT, kFixtureFunctions, nullptr},
    {"VertexArray", kVertexArrayMT, kVertexArrayFunctions, collectVertexArray},
    {"PolygonShape", kPolygonShapeMT, kPolygonShapeFunctions, collectPolygonShape},
    {"CircleShape", kCircleShapeMT, kCircleShapeFunctions, collectCircleShape},
};

// Builds the type's function table, its metatable (`__gc`, `__index`), and stores the table in the module.
void registerType(lua_State* L, int module, const ObjectType& type) {
  // The function table is pushed, then the metatable above it. __index on the metatable points
  // back at the function table, the metatable is popped, and the function table is stored in the
  // module under the type's name, leaving the stack as it began.
  lua_newtable(L);
  luaL_register(L, nullptr, type.functions);
  luaL_newmetatable(L, type.metatable);
  if (type.collect) {
    lua_pushcfunction(L, type.collect);
    lua_setfield(L, -2, "__gc");
  }
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  lua_setfield(L, module, type.name);
}

}  // namespace

b2Body* bodyArg(lua_State* L, int k) { return liveArg<b2Body>(L, k, kBodyMT); }
b2Fixture* fixtureArg(lua_State* L, int k) { return liveArg<b2Fixture>(L, k, kFixtureMT); }

b2Shape* toShape(lua_State* L, int index) {
  // A polygon is tried first, then a circle; anything else gives null.
  if (auto* polygon = zr::lua::toObject<b2PolygonShape>(L, index, kPolygonShapeMT)) return polygon;
  return zr::lua::toObject<b2CircleShape>(L, index, kCircleShapeMT);
}

void pushBody(lua_State* L, b2Body* body) { pushLive(L, body, kBodyMT); }
void pushFixture(lua_State* L, b2Fixture* fixture) { pushLive(L, fixture, kFixtureMT); }

int pushPixels(lua_State* L, const b2Vec2& metres) {
  lua_pushnumber(L, metres.x * kMetresToPixels);
  lua_pushnumber(L, metres.y * kMetresToPixels);
  return 2;
}

}  // namespace zr::physics

int luaopen_physics(lua_State* L) {
  static const luaL_Reg kNoFunctions[] = {{nullptr, nullptr}};
  // luaL_register creates or reuses the global table physics and leaves it on the stack, where
  // each type is added at that index.
  luaL_register(L, "physics", kNoFunctions);
  int module = lua_gettop(L);
  for (const auto& type : zr::physics::kTypes) zr::physics::registerType(L, module, type);
  return 1;
}
