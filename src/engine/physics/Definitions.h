// What scripts build before creating bodies and fixtures: body and fixture definitions, each with the collision
// record it hands on, and vertex arrays for polygons.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <cstdint>

#include "CollisionRecords.h"

namespace zr::physics {

class BodyDefinition {
 public:
  BodyDefinition();   // the engine's defaults and a fresh actor record
  ~BodyDefinition();  // lets go of the record; bodies made from it keep theirs
  BodyDefinition(const BodyDefinition&) = delete;
  BodyDefinition& operator=(const BodyDefinition&) = delete;

  zrActorUserData& record() { return *reinterpret_cast<zrActorUserData*>(def.userData.pointer); }

  b2BodyDef def;
};

class FixtureDefinition {
 public:
  // The engine's defaults and a fixture record copied from `recordToCopy` (a fresh one when null).
  explicit FixtureDefinition(const zrFixtureUserData* recordToCopy);
  ~FixtureDefinition();
  FixtureDefinition(const FixtureDefinition&) = delete;
  FixtureDefinition& operator=(const FixtureDefinition&) = delete;

  zrFixtureUserData& record() { return *reinterpret_cast<zrFixtureUserData*>(def.userData.pointer); }

  // Its shape is given for each fixture made: the definition does not own one.
  b2FixtureDef def;
};

// A script's array of polygon vertices. Only the first eight can reach a polygon, so only those are stored; the
// array keeps its count so that indices past it are refused.
class VertexArray {
 public:
  static constexpr int32_t kStored = b2_maxPolygonVertices;

  explicit VertexArray(int32_t count);  // a negative count gives an empty array
  void set(int32_t index, b2Vec2 vertex);
  int32_t count() const { return m_count; }
  const b2Vec2* vertices() const { return m_vertices.data(); }

 private:
  int32_t m_count;
  std::array<b2Vec2, kStored> m_vertices;
};

}  // namespace zr::physics
