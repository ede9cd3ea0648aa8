#include <algorithm>
#include <cmath>
#include <cstdint>

#include "b2Exception.h"
#include "wrap_physics.h"

namespace zr::physics {

using zr::lua::booleanArg;
using zr::lua::numberArg;

namespace {

// An iteration count: the number truncated toward zero, held within 32 bits (NaN gives 0).
int32 iterations(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int32>(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

int w_new(lua_State* L) {
  auto gravity = metresArg(L, 3);
  if (!ZR_B2_REQUIRE(gravity.has_value())) return 0;
  bool allowSleeping = booleanArg(L, 1);
  auto** slot = zr::lua::pushObject<World>(L, nullptr, kWorldMT);
  *slot = new World(*gravity, allowSleeping, L);
  return 1;
}

int w_createBody(lua_State* L) {
  World* world = worldArg(L, 2);
  BodyDefinition* definition = bodyDefinitionArg(L, 1);
  if (!world || !definition) return 0;
  b2Body* body = world->createBody(*definition);
  if (!body) return 0;
  pushBody(L, body);
  return 1;
}

int w_destroyBody(lua_State* L) {
  World* world = worldArg(L, 2);
  b2Body* body = bodyArg(L, 1);
  if (world && body) world->destroyBody(L, body);
  return 0;
}

int w_step(lua_State* L) {
  World* world = worldArg(L, 4);
  auto timeStep = floatArg(L, 3);
  if (!world || !ZR_B2_REQUIRE(timeStep.has_value())) return 0;
  world->step(L, *timeStep, iterations(numberArg(L, 2)), iterations(numberArg(L, 1)));
  return 0;
}

int w_setGravity(lua_State* L) {
  World* world = worldArg(L, 3);
  auto gravity = metresArg(L, 2);
  if (world && gravity) world->SetGravity(*gravity);
  return 0;
}

}  // namespace

const luaL_Reg kWorldFunctions[] = {
    {"new", w_new},
    {"createBody", w_createBody},
    {"destroyBody", w_destroyBody},
    {"step", w_step},
    {"setGravity", w_setGravity},
    {nullptr, nullptr},
};

// A world still reporting contacts to the scripts is in use (a script may call this finaliser itself): it is
// left for the collector, which comes back once nothing refers to it.
int collectWorld(lua_State* L) {
  auto** slot = static_cast<World**>(zr::lua::toUserdata(L, zr::lua::argIndex(L, 1), kWorldMT));
  if (!slot || !*slot || (*slot)->locked()) return 0;
  World* world = *slot;
  *slot = nullptr;
  world->releaseScriptReferences(L);
  delete world;
  return 0;
}

}  // namespace zr::physics
