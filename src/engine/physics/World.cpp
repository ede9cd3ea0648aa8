/*
 * Keeps the physics world's bodies and fixtures in step with the module's bookkeeping. Each
 * creation retains a record and marks the object alive. Each removal first clears the object's
 * script map entry, marks it gone and releases its record, and only then lets the engine free it.
 * Every method that adds, removes or moves objects first checks locked(). Destructions and steps
 * run inside the listener's dispatching call.
 */
#include "World.h"

#include <cmath>

#include "LiveObjects.h"
#include "Mass.h"
#include "ScriptMap.h"
#include "b2Exception.h"

namespace zr::physics {

namespace {

// Polygons need at least three vertices, which a new polygon lacks until it is set; circles need a
// finite radius above zero; any other shape type is refused.
bool shapeIsUsable(const b2Shape& shape) {
  if (shape.GetType() == b2Shape::e_polygon) return static_cast<const b2PolygonShape&>(shape).m_count >= 3;
  return shape.GetType() == b2Shape::e_circle && std::isfinite(shape.m_radius) && shape.m_radius > 0.0f;
}

}  // namespace

World::World(const b2Vec2& gravity, bool allowSleeping, lua_State* L) : b2World(gravity), m_listener(L) {
  SetAllowSleeping(allowSleeping);
  SetContactListener(&m_listener);
  SetContactFilter(&m_filter);
}

World::~World() {
  // Before the engine frees everything, each fixture and body is marked gone and its record
  // released, so handles still held by scripts read as dead; the script map is left to
  // releaseScriptReferences.
  for (b2Body* body = GetBodyList(); body; body = body->GetNext()) {
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
      markGone(fixture);
      releaseFixtureRecord(fixture);
    }
    markGone(body);
    releaseActorRecord(body);
  }
}

b2Body* World::createBody(const BodyDefinition& definition) {
  if (!ZR_B2_REQUIRE(locked() == false)) return nullptr;
  b2Body* body = CreateBody(&definition.def);
  // The body's actor record gains one reference, given back by releaseActorRecord when the body is
  // forgotten or the world destroyed.
  actorRecord(body)->retain();
  markAlive(body);
  keepDynamicMassPositive(*body);
  return body;
}

b2Fixture* World::createFixture(b2Body* body, FixtureDefinition& definition, b2Shape* shape) {
  if (!ZR_B2_REQUIRE(locked() == false) || !ZR_B2_REQUIRE(shape != nullptr) || !ZR_B2_REQUIRE(shapeIsUsable(*shape)))
    return nullptr;
  if (body->GetType() == b2_dynamicBody && !ZR_B2_REQUIRE(fixtureMassIsSound(*shape, definition.def.density)))
    return nullptr;
  // Adding a fixture lets the engine recompute mass and centre, which can shift the velocities;
  // they are saved here and put back below.
  b2Vec2 linearVelocity = body->GetLinearVelocity();
  float angularVelocity = body->GetAngularVelocity();

  // The shape is pointed at only for this call and cleared after, so the definition never keeps a
  // shape the collector may free.
  definition.def.shape = shape;
  b2Fixture* fixture = body->CreateFixture(&definition.def);
  definition.def.shape = nullptr;
  // The definition's record is retained for the new fixture; releaseFixtureRecord gives that
  // reference back.
  definition.record().retain();
  markAlive(fixture);

  // Only bodies with an actor record get their centre re-imposed and their velocities restored.
  if (const zrActorUserData* record = actorRecord(body)) {
    imposeRecordCentre(*body, *record);
    body->SetLinearVelocity(linearVelocity);
    body->SetAngularVelocity(angularVelocity);
  }
  return fixture;
}

void World::destroyBody(lua_State* L, b2Body* body) {
  if (!ZR_B2_REQUIRE(locked() == false) || !ZR_B2_REQUIRE(body->GetWorld() == this)) return;
  // Fixtures and the body are forgotten before the engine frees them, so scripts called back while
  // their contacts end already find the handles dead.
  for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) forgetFixture(L, fixture);
  forgetBody(L, body);
  m_listener.dispatching(L, [&] { DestroyBody(body); });
}

void World::destroyFixture(lua_State* L, b2Body* body, b2Fixture* fixture) {
  if (!ZR_B2_REQUIRE(locked() == false) || !ZR_B2_REQUIRE(fixture->GetBody() == body)) return;
  forgetFixture(L, fixture);
  m_listener.dispatching(L, [&] {
    body->DestroyFixture(fixture);
    keepDynamicMassPositive(*body);
  });
}

void World::step(lua_State* L, float timeStep, int32 velocityIterations, int32 positionIterations) {
  if (!ZR_B2_REQUIRE(locked() == false)) return;
  m_listener.dispatching(L, [&] { Step(timeStep, velocityIterations, positionIterations); });
}

void World::setTransform(b2Body* body, const b2Vec2& position, float angle) {
  if (!ZR_B2_REQUIRE(locked() == false)) return;
  // Woken first so the next step simulates the body at its new place rather than leaving it asleep
  // there.
  body->SetAwake(true);
  body->SetTransform(position, angle);
}

void World::setCentreOfMass(b2Body* body, const b2Vec2& centre) {
  if (!ZR_B2_REQUIRE(locked() == false)) return;
  // The centre is also kept in the record that createFixture passes to imposeRecordCentre after
  // each new fixture.
  if (zrActorUserData* record = actorRecord(body)) record->centre = centre;
  zr::physics::setCentreOfMass(*body, centre);
}

void World::releaseScriptReferences(lua_State* L) {
  for (b2Body* body = GetBodyList(); body; body = body->GetNext()) {
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) unmapObject(L, fixture);
    unmapObject(L, body);
  }
  m_listener.releaseReferences(L);
}

void World::forgetFixture(lua_State* L, b2Fixture* fixture) {
  unmapObject(L, fixture);
  markGone(fixture);
  releaseFixtureRecord(fixture);
}

void World::forgetBody(lua_State* L, b2Body* body) {
  unmapObject(L, body);
  markGone(body);
  releaseActorRecord(body);
}

}  // namespace zr::physics
