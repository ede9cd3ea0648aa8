/*
 * Binds fixture definitions, which are script-owned objects that gather density, friction,
 * restitution, sensor flag, ID, mask categories and a shape before body:createFixture uses them.
 * The shape is not stored in the engine's definition. It sits in the userdata's environment table,
 * which keeps it alive while the definition refers to it, and World::createFixture points the
 * engine at it only for the call.
 */
#include "wrap_physics.h"

namespace zr::physics {

using zr::lua::booleanArg;

namespace {

int w_new(lua_State* L) {
  // A fixture may be passed as the only argument; its record goes to the new definition's
  // constructor, which gets null otherwise.
  b2Fixture* fixture = fixtureArg(L, 1);
  const zrFixtureUserData* recordToCopy = fixture ? fixtureRecord(fixture) : nullptr;
  auto** slot = zr::lua::pushObject<FixtureDefinition>(L, nullptr, kFixtureDefinitionMT);
  // The environment table holds the shape the definition points at.
  lua_newtable(L);
  lua_setfenv(L, -2);
  *slot = new FixtureDefinition(recordToCopy);
  return 1;
}

int w_setShape(lua_State* L) {
  int definitionIndex = zr::lua::argIndex(L, 2);
  int shapeIndex = zr::lua::argIndex(L, 1);
  // Both handles are checked before the environment is touched, so a wrong shape leaves the
  // earlier one in place.
  if (!fixtureDefinitionArg(L, 2) || !toShape(L, shapeIndex)) return 0;
  lua_getfenv(L, definitionIndex);
  lua_pushvalue(L, shapeIndex);
  lua_rawseti(L, -2, 1);
  lua_pop(L, 1);
  return 0;
}

// Sets a number of the definition from the last argument, times `scale`, when it is finite as a float.
int setNumber(lua_State* L, float b2FixtureDef::*field, double scale = 1.0) {
  FixtureDefinition* definition = fixtureDefinitionArg(L, 2);
  // Non-finite input, or a product beyond float range, is dropped: 1e39 at scale 1 overflows a
  // float and leaves the field unchanged.
  auto value = finiteFloat(zr::lua::numberArg(L, 1) * scale);
  if (definition && value) definition->def.*field = *value;
  return 0;
}

int w_setDensity(lua_State* L) { return setNumber(L, &b2FixtureDef::density); }
int w_setFriction(lua_State* L) { return setNumber(L, &b2FixtureDef::friction, kPixelsToMetres); }
int w_setRestitution(lua_State* L) { return setNumber(L, &b2FixtureDef::restitution); }

int w_setIsSensor(lua_State* L) {
  if (FixtureDefinition* definition = fixtureDefinitionArg(L, 2)) definition->def.isSensor = booleanArg(L, 1);
  return 0;
}

int w_setFixtureID(lua_State* L) {
  if (FixtureDefinition* definition = fixtureDefinitionArg(L, 2)) definition->record().fixtureID = int32Arg(L, 1);
  return 0;
}

int w_addCollisionMaskCategory(lua_State* L) {
  if (FixtureDefinition* definition = fixtureDefinitionArg(L, 2))
    definition->record().addCollisionMaskCategory(int32Arg(L, 1));
  return 0;
}

}  // namespace

const luaL_Reg kFixtureDefinitionFunctions[] = {
    {"new", w_new},
    {"setShape", w_setShape},
    {"setDensity", w_setDensity},
    {"setFriction", w_setFriction},
    {"setRestitution", w_setRestitution},
    {"setIsSensor", w_setIsSensor},
    {"setFixtureID", w_setFixtureID},
    {"addCollisionMaskCategory", w_addCollisionMaskCategory},
    {nullptr, nullptr},
};

int collectFixtureDefinition(lua_State* L) { return deleteOwnedObject<FixtureDefinition>(L, kFixtureDefinitionMT); }

}  // namespace zr::physics
