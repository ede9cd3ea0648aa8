// Shared pieces of the `physics` module's bindings: the metatable names, the readers of each kind of handle, and
// each type's function table and finaliser.
#pragma once

#include <box2d/box2d.h>
#include <lua.hpp>

#include <cstdint>
#include <optional>

#include "Definitions.h"
#include "Units.h"
#include "World.h"
#include "ZRLuaBind.h"

namespace zr::physics {

inline constexpr const char* kWorldMT = "physics.WorldMT";
inline constexpr const char* kBodyDefinitionMT = "physics.BodyDefMT";
inline constexpr const char* kBodyMT = "physics.BodyMT";
inline constexpr const char* kFixtureDefinitionMT = "physics.FixtureDefMT";
inline constexpr const char* kFixtureMT = "physics.FixtureMT";
inline constexpr const char* kVertexArrayMT = "physics.VertexArrayMT";
inline constexpr const char* kPolygonShapeMT = "physics.PolygonShapeMT";
inline constexpr const char* kCircleShapeMT = "physics.CircleShapeMT";

// The readers take argument k counted back from the last and give null for anything but a live object of the type.
inline World* worldArg(lua_State* L, int k) { return zr::lua::toObject<World>(L, zr::lua::argIndex(L, k), kWorldMT); }
inline BodyDefinition* bodyDefinitionArg(lua_State* L, int k) {
  return zr::lua::toObject<BodyDefinition>(L, zr::lua::argIndex(L, k), kBodyDefinitionMT);
}
inline FixtureDefinition* fixtureDefinitionArg(lua_State* L, int k) {
  return zr::lua::toObject<FixtureDefinition>(L, zr::lua::argIndex(L, k), kFixtureDefinitionMT);
}
inline VertexArray* vertexArrayArg(lua_State* L, int k) {
  return zr::lua::toObject<VertexArray>(L, zr::lua::argIndex(L, k), kVertexArrayMT);
}
inline b2PolygonShape* polygonArg(lua_State* L, int k) {
  return zr::lua::toObject<b2PolygonShape>(L, zr::lua::argIndex(L, k), kPolygonShapeMT);
}
b2Body* bodyArg(lua_State* L, int k);
b2Fixture* fixtureArg(lua_State* L, int k);
// A polygon or circle shape at a stack index.
b2Shape* toShape(lua_State* L, int index);

// Integers are cut to 32 bits.
inline int32_t int32Arg(lua_State* L, int k) { return static_cast<int32_t>(zr::lua::integerArg(L, k)); }
// A value for the physics engine, or nothing when it is not finite as a float.
inline std::optional<float> floatArg(lua_State* L, int k) { return finiteFloat(zr::lua::numberArg(L, k)); }
// A point or vector given in pixels as arguments k (x) and k - 1 (y), in metres.
inline std::optional<b2Vec2> metresArg(lua_State* L, int k) {
  return metres(zr::lua::numberArg(L, k), zr::lua::numberArg(L, k - 1));
}

// Pushes a handle for a new body or fixture and enters it in the script map.
void pushBody(lua_State* L, b2Body* body);
void pushFixture(lua_State* L, b2Fixture* fixture);

// Pushes x and y scaled from metres to pixels; gives the number of values pushed.
int pushPixels(lua_State* L, const b2Vec2& metres);
inline int pushNumber(lua_State* L, double value) {
  lua_pushnumber(L, value);
  return 1;
}

// The results of a reading function: what `read` pushes for the object, or none when the handle named no live one.
template <class Object, class Read>
int readObject(Object* object, Read read) {
  return object ? read(object) : 0;
}

// The finaliser of a userdata that owns its object: deletes it once and clears the pointer.
template <class T>
int deleteOwnedObject(lua_State* L, const char* metatable) {
  auto** slot = static_cast<T**>(zr::lua::toUserdata(L, zr::lua::argIndex(L, 1), metatable));
  if (slot && *slot) {
    delete *slot;
    *slot = nullptr;
  }
  return 0;
}

extern const luaL_Reg kWorldFunctions[];
extern const luaL_Reg kBodyDefinitionFunctions[];
extern const luaL_Reg kBodyFunctions[];
extern const luaL_Reg kFixtureDefinitionFunctions[];
extern const luaL_Reg kFixtureFunctions[];
extern const luaL_Reg kVertexArrayFunctions[];
extern const luaL_Reg kPolygonShapeFunctions[];
extern const luaL_Reg kCircleShapeFunctions[];

int collectWorld(lua_State* L);
int collectBodyDefinition(lua_State* L);
int collectFixtureDefinition(lua_State* L);
int collectVertexArray(lua_State* L);
int collectPolygonShape(lua_State* L);
int collectCircleShape(lua_State* L);

}  // namespace zr::physics
