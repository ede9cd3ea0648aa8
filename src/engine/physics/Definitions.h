// What scripts build before creating bodies and fixtures: body and fixture definitions, each with the collision
// record it hands on, and vertex arrays for polygons.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <cstdint>

#include "CollisionRecords.h"

namespace zr::physics {

// A body or fixture definition of the physics engine with the collision record it hands to every object made
// from it. Those objects keep the record when the definition goes.
template <class EngineDefinition, class Record>
class Definition {
 public:
  // The engine's defaults and a fresh record.
  Definition() { def.userData.pointer = reinterpret_cast<uintptr_t>(new Record()); }
  // The engine's defaults and a record copied from `recordToCopy` (a fresh one when null).
  explicit Definition(const Record* recordToCopy) {
    def.userData.pointer = reinterpret_cast<uintptr_t>(new Record(recordToCopy));
  }
  ~Definition() { record().release(); }
  Definition(const Definition&) = delete;
  Definition& operator=(const Definition&) = delete;

  Record& record() { return *reinterpret_cast<Record*>(def.userData.pointer); }

  // A fixture definition's shape is given for each fixture made: the definition does not own one.
  EngineDefinition def;
};

using BodyDefinition = Definition<b2BodyDef, zrActorUserData>;
using FixtureDefinition = Definition<b2FixtureDef, zrFixtureUserData>;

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
