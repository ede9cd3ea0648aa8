#include "Definitions.h"

#include <algorithm>

namespace zr::physics {

BodyDefinition::BodyDefinition() { def.userData.pointer = reinterpret_cast<uintptr_t>(new zrActorUserData()); }

BodyDefinition::~BodyDefinition() { record().release(); }

FixtureDefinition::FixtureDefinition(const zrFixtureUserData* recordToCopy) {
  def.userData.pointer = reinterpret_cast<uintptr_t>(new zrFixtureUserData(recordToCopy));
}

FixtureDefinition::~FixtureDefinition() { record().release(); }

VertexArray::VertexArray(int32_t count) : m_count(std::max(count, 0)) { m_vertices.fill(b2Vec2(0.0f, 0.0f)); }

void VertexArray::set(int32_t index, b2Vec2 vertex) {
  if (index >= 0 && index < std::min(m_count, kStored)) m_vertices[index] = vertex;
}

}  // namespace zr::physics
