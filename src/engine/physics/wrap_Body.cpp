/*
 * Binds the body methods for scripts. Each function reads its arguments counted back from the
 * last, so the body, passed first, has the highest k. A dead or wrong handle gives null, and the
 * call then does nothing or returns no values. Changes the engine must not meet while locked go
 * through World, which checks first; other setters call the engine directly once each number is
 * finite. Most positions and velocities cross between pixels in scripts and metres in the engine.
 */
#include "CollisionRecords.h"
#include "b2Exception.h"
#include "wrap_physics.h"

namespace zr::physics {

using zr::lua::booleanArg;

namespace {

// The shape a fixture definition was pointed at: kept in the definition's environment table, so it lives as
// long as the definition refers to it.
b2Shape* definitionShape(lua_State* L, int definitionIndex) {
  // The environment is checked for being a table before use; slot 1 holds what setShape stored,
  // and anything but a polygon or circle there gives null.
  lua_getfenv(L, definitionIndex);
  b2Shape* shape = nullptr;
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, 1);
    shape = toShape(L, lua_gettop(L));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return shape;
}

int w_createFixture(lua_State* L) {
  // A script calls body:createFixture(definition), so the body is argument 2 and the definition
  // argument 1.
  b2Body* body = bodyArg(L, 2);
  FixtureDefinition* definition = fixtureDefinitionArg(L, 1);
  if (!body || !definition) return 0;
  // A missing shape reaches createFixture as null, which reports and refuses it.
  b2Fixture* fixture = World::of(body).createFixture(body, *definition, definitionShape(L, zr::lua::argIndex(L, 1)));
  if (!fixture) return 0;
  pushFixture(L, fixture);
  return 1;
}

int w_destroyFixture(lua_State* L) {
  b2Body* body = bodyArg(L, 2);
  b2Fixture* fixture = fixtureArg(L, 1);
  if (body && fixture) World::of(body).destroyFixture(L, body, fixture);
  return 0;
}

int w_setAwake(lua_State* L) {
  if (b2Body* body = bodyArg(L, 2)) body->SetAwake(booleanArg(L, 1));
  return 0;
}

int w_position(lua_State* L) {
  // readObject returns no values for a dead handle, so the script receives nil rather than an
  // error.
  return readObject(bodyArg(L, 1), [L](b2Body* body) { return pushPixels(L, body->GetPosition()); });
}

int w_setPositionAndAngle(lua_State* L) {
  b2Body* body = bodyArg(L, 4);
  if (!body) return 0;
  auto position = metresArg(L, 3);
  auto angle = floatArg(L, 1);
  // A position or angle that is not finite as a float is reported and refused, not silently
  // dropped.
  if (!ZR_B2_REQUIRE(position.has_value() && angle.has_value())) return 0;
  World::of(body).setTransform(body, *position, *angle);
  return 0;
}

int w_angle(lua_State* L) {
  return readObject(bodyArg(L, 1), [L](b2Body* body) { return pushNumber(L, body->GetAngle()); });
}

int w_setCenterOfMass(lua_State* L) {
  b2Body* body = bodyArg(L, 3);
  if (!body) return 0;
  auto centre = metresArg(L, 2);
  if (!ZR_B2_REQUIRE(centre.has_value())) return 0;
  World::of(body).setCentreOfMass(body, *centre);
  return 0;
}

int w_centerOfMass(lua_State* L) {
  return readObject(bodyArg(L, 1), [L](b2Body* body) { return pushPixels(L, body->GetLocalCenter()); });
}

int w_setLinearVelocity(lua_State* L) {
  b2Body* body = bodyArg(L, 3);
  auto velocity = metresArg(L, 2);
  // A velocity that is not finite leaves the body unchanged with no report, unlike
  // setPositionAndAngle.
  if (body && velocity) body->SetLinearVelocity(*velocity);
  return 0;
}

int w_linearVelocity(lua_State* L) {
  return readObject(bodyArg(L, 1), [L](b2Body* body) { return pushPixels(L, body->GetLinearVelocity()); });
}

int w_setAngularVelocity(lua_State* L) {
  b2Body* body = bodyArg(L, 2);
  auto velocity = floatArg(L, 1);
  if (body && velocity) body->SetAngularVelocity(*velocity);
  return 0;
}

int w_angularVelocity(lua_State* L) {
  return readObject(bodyArg(L, 1),
                    [L](b2Body* body) { return pushNumber(L, body->GetAngularVelocity() * kRadiansToDegrees); });
}

// A negative damping would divide by zero in the engine's integration.
int w_setAngularDamping(lua_State* L) {
  b2Body* body = bodyArg(L, 2);
  auto damping = floatArg(L, 1);
  if (body && damping && *damping >= 0.0f) body->SetAngularDamping(*damping);
  return 0;
}

int w_angularDamping(lua_State* L) {
  return readObject(bodyArg(L, 1), [L](b2Body* body) { return pushNumber(L, body->GetAngularDamping()); });
}

int w_mass(lua_State* L) {
  return readObject(bodyArg(L, 1), [L](b2Body* body) { return pushNumber(L, body->GetMass()); });
}

int w_worldCenter(lua_State* L) {
  return readObject(bodyArg(L, 1), [L](b2Body* body) {
    const b2Vec2& centre = body->GetWorldCenter();
    pushNumber(L, centre.x);
    pushNumber(L, centre.y);
    return 2;
  });
}

int w_applyForce(lua_State* L) {
  b2Body* body = bodyArg(L, 5);
  auto force = metresArg(L, 4);
  // The point is given as two plain numbers, arguments 2 and 1, and is used only when both are
  // finite.
  auto point = finiteVector(zr::lua::numberArg(L, 2), zr::lua::numberArg(L, 1));
  if (body && force && point) body->ApplyForce(*force, *point, true);
  return 0;
}

int w_actorID(lua_State* L) {
  return readObject(bodyArg(L, 1), [L](b2Body* body) {
    const zrActorUserData* record = actorRecord(body);
    // A body made without an actor record reports -1.
    return pushNumber(L, record ? record->actorID : -1);
  });
}

int w_addCollisionCategory(lua_State* L) {
  b2Body* body = bodyArg(L, 2);
  // Categories live in the body's actor record; a body without one ignores the call.
  if (zrActorUserData* record = body ? actorRecord(body) : nullptr) record->addCollisionCategory(int32Arg(L, 1));
  return 0;
}

int w_removeCollisionCategory(lua_State* L) {
  b2Body* body = bodyArg(L, 2);
  if (zrActorUserData* record = body ? actorRecord(body) : nullptr) record->removeCollisionCategory(int32Arg(L, 1));
  return 0;
}

int w_getProperties(lua_State* L) {
  return readObject(bodyArg(L, 1), [L](b2Body* body) {
    pushPixels(L, body->GetPosition());
    pushPixels(L, body->GetLinearVelocity());
    pushNumber(L, body->GetAngle());
    pushNumber(L, body->GetAngularVelocity());
    pushPixels(L, body->GetLocalCenter());
    // Three pairs and two single numbers: 2 + 2 + 1 + 1 + 2 gives the eight values.
    return 8;
  });
}

int w_awake(lua_State* L) {
  return readObject(bodyArg(L, 1), [L](b2Body* body) {
    lua_pushboolean(L, body->IsAwake());
    return 1;
  });
}

}  // namespace

// The method table registered for the Body type; the null pair ends it, as luaL_register requires.
const luaL_Reg kBodyFunctions[] = {
    {"createFixture", w_createFixture},
    {"destroyFixture", w_destroyFixture},
    {"setAwake", w_setAwake},
    {"position", w_position},
    {"setPositionAndAngle", w_setPositionAndAngle},
    {"angle", w_angle},
    {"setCenterOfMass", w_setCenterOfMass},
    {"centerOfMass", w_centerOfMass},
    {"setLinearVelocity", w_setLinearVelocity},
    {"linearVelocity", w_linearVelocity},
    {"setAngularVelocity", w_setAngularVelocity},
    {"angularVelocity", w_angularVelocity},
    {"setAngularDamping", w_setAngularDamping},
    {"angularDamping", w_angularDamping},
    {"mass", w_mass},
    {"worldCenter", w_worldCenter},
    {"applyForce", w_applyForce},
    {"actorID", w_actorID},
    {"addCollisionCategory", w_addCollisionCategory},
    {"removeCollisionCategory", w_removeCollisionCategory},
    {"getProperties", w_getProperties},
    {"awake", w_awake},
    {nullptr, nullptr},
};

}  // namespace zr::physics
