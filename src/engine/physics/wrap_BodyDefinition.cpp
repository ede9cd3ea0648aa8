/*
 * Binds body definitions, which are script-owned objects that gather a body's type, position,
 * angle, fixed rotation and actor record before World::createBody uses them. Each setter writes
 * only when its handle is live and its value usable, and the definition is deleted by its
 * finaliser.
 */
#include "wrap_physics.h"

namespace zr::physics {

using zr::lua::booleanArg;

namespace {

int w_new(lua_State* L) {
  // The handle is pushed empty and filled afterwards, so an error while pushing leaves no object
  // to leak.
  auto** slot = zr::lua::pushObject<BodyDefinition>(L, nullptr, kBodyDefinitionMT);
  *slot = new BodyDefinition();
  return 1;
}

int w_setType(lua_State* L) {
  BodyDefinition* definition = bodyDefinitionArg(L, 2);
  int32_t type = int32Arg(L, 1);
  // Only the engine's three body types pass, from static to dynamic; anything else, such as 3 or
  // -1, leaves the type as it was.
  if (definition && type >= b2_staticBody && type <= b2_dynamicBody) definition->def.type = b2BodyType(type);
  return 0;
}

int w_setPosition(lua_State* L) {
  BodyDefinition* definition = bodyDefinitionArg(L, 3);
  auto position = metresArg(L, 2);
  if (definition && position) definition->def.position = *position;
  return 0;
}

int w_setAngle(lua_State* L) {
  BodyDefinition* definition = bodyDefinitionArg(L, 2);
  auto angle = floatArg(L, 1);
  if (definition && angle) definition->def.angle = *angle;
  return 0;
}

int w_setFixedRotation(lua_State* L) {
  if (BodyDefinition* definition = bodyDefinitionArg(L, 2)) definition->def.fixedRotation = booleanArg(L, 1);
  return 0;
}

int w_setActorID(lua_State* L) {
  // The actor ID goes into the definition's record, not into the engine's definition.
  if (BodyDefinition* definition = bodyDefinitionArg(L, 2)) definition->record().actorID = int32Arg(L, 1);
  return 0;
}

int w_addCollisionCategory(lua_State* L) {
  if (BodyDefinition* definition = bodyDefinitionArg(L, 2)) definition->record().addCollisionCategory(int32Arg(L, 1));
  return 0;
}

}  // namespace

const luaL_Reg kBodyDefinitionFunctions[] = {
    {"new", w_new},
    {"setType", w_setType},
    {"setPosition", w_setPosition},
    {"setAngle", w_setAngle},
    {"setFixedRotation", w_setFixedRotation},
    {"setActorID", w_setActorID},
    {"addCollisionCategory", w_addCollisionCategory},
    {nullptr, nullptr},
};

int collectBodyDefinition(lua_State* L) { return deleteOwnedObject<BodyDefinition>(L, kBodyDefinitionMT); }

}  // namespace zr::physics
