/*
 * Holds a script's polygon vertices: storage starts zeroed, and writes beyond the count or the
 * stored slots are ignored.
 */
#include "Definitions.h"

#include <algorithm>

namespace zr::physics {

VertexArray::VertexArray(int32_t count) : m_count(std::max(count, 0)) { m_vertices.fill(b2Vec2(0.0f, 0.0f)); }

void VertexArray::set(int32_t index, b2Vec2 vertex) {
  if (index >= 0 && index < std::min(m_count, kStored)) m_vertices[index] = vertex;
}

}  // namespace zr::physics
