// A physics world as the module keeps it: the engine's world with its contact listener and contact filter, and
// every operation that may add, remove or move its bodies and fixtures, each checked first so the engine never
// meets a call it would assert on (a refused call is reported and does nothing).
#pragma once

#include <box2d/box2d.h>
#include <lua.hpp>

#include "ContactFilter.h"
#include "ContactListener.h"
#include "Definitions.h"

namespace zr::physics {

class World : public b2World {
 public:
  // A world with `gravity` (metres per second squared) whose listener calls the scripts of L.
  World(const b2Vec2& gravity, bool allowSleeping, lua_State* L);
  // Destroys every body and fixture, letting go of their records.
  ~World();

  // Every body of the module belongs to a World.
  static World& of(b2Body* body) { return static_cast<World&>(*body->GetWorld()); }

  // Whether the engine is stepping, or a destruction is reporting its contacts to the scripts: bodies and
  // fixtures may then be neither added, removed nor moved.
  bool locked() const { return IsLocked() || m_listener.isDispatching(); }

  // Null when refused.
  b2Body* createBody(const BodyDefinition& definition);
  b2Fixture* createFixture(b2Body* body, FixtureDefinition& definition, b2Shape* shape);

  // These may call the scripts back, on L, for the contacts they end or report; an error raised there is raised
  // again on L once the engine has finished.
  void destroyBody(lua_State* L, b2Body* body);
  void destroyFixture(lua_State* L, b2Body* body, b2Fixture* fixture);
  void step(lua_State* L, float timeStep, int32 velocityIterations, int32 positionIterations);

  void setTransform(b2Body* body, const b2Vec2& position, float angle);
  // Also stores the centre in the body's actor record.
  void setCentreOfMass(b2Body* body, const b2Vec2& centre);

  // Before deletion: clears the script map's entries for this world's objects and gives back the listener's
  // references.
  void releaseScriptReferences(lua_State* L);

 private:
  // Clears `fixture`'s script map entry, retires its handles and lets go of its record.
  void forgetFixture(lua_State* L, b2Fixture* fixture);
  void forgetBody(lua_State* L, b2Body* body);

  zrContactListener m_listener;
  zrContactFilter m_filter;
};

}  // namespace zr::physics
