/*
 * Collects quads into runs and sends each run as one indexed draw. add hands out room in client
 * memory; send copies a run into the next of four vertex buffers, binds the fixed strip indices or
 * the run's own uploaded ones, binds texture, program and blend, draws, may flush, then unbinds
 * everything. makeBuffers should run in the context the buffers belong to, though send makes them
 * itself when they are missing. forgetBuffers drops the buffer names together with any pending
 * run, which is then never drawn.
 */
#include "SGES2QuadBatch.h"

#include <string_view>

#include "SGES2Calls.h"

namespace {

// The six indices of quad `quad` in the given order.
void writeIndices(int quad, SGES2QuadBatch::Order order, GLushort* out) {
  // With kMaxQuads of 16384 the last quad starts at vertex 65532, so its v + 3 is 65535, the
  // largest GLushort.
  const auto v = static_cast<GLushort>(quad * 4);
  const GLushort strip[6] = {v, GLushort(v + 1), GLushort(v + 2), GLushort(v + 2), GLushort(v + 1), GLushort(v + 3)};
  const GLushort tile[6] = {v, GLushort(v + 1), GLushort(v + 2), GLushort(v + 1), GLushort(v + 2), GLushort(v + 3)};
  // Quad 2 has v = 8: a strip gives 8 9 10 10 9 11, a tile 8 9 10 9 10 11.
  const GLushort* chosen = order == SGES2QuadBatch::Order::Strip ? strip : tile;
  for (int i = 0; i < 6; ++i) out[i] = chosen[i];
}

// Room for `bytes`, with some to spare so that a frame a little larger than the last does not make it again.
GLsizeiptr grownSize(GLsizeiptr bytes) {
  // Starts at 64 KiB and doubles: 100,000 bytes get 131,072. At 32 bytes a vertex, 64 KiB holds
  // 512 quads.
  GLsizeiptr size = 64 * 1024;
  while (size < bytes) size *= 2;
  return size;
}

void pointAttribute(GLuint location, GLint size, size_t offset) {
  // With a buffer bound to GL_ARRAY_BUFFER the pointer argument is read as a byte offset into it.
  glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(SGQuadVertex), reinterpret_cast<const void*>(offset));
  glEnableVertexAttribArray(location);
}

}  // namespace

int SGFlushQuadsFor(const char* renderer) {
  // A null name gives 0, never flushing.
  return renderer && std::string_view(renderer).starts_with("llvmpipe") ? 1024 : 0;
}

SGES2QuadBatch::SGES2QuadBatch(void (*bindTexture)(GLuint), void (*useProgramFor)(bool))
    : m_bindTexture(bindTexture), m_useProgramFor(useProgramFor) {}

void SGES2QuadBatch::begin(GLuint texture, SGBlendFactors blend) {
  // Sends the pending run under its own texture and blend before they are replaced; does nothing
  // when the run is empty.
  send();
  // Made on first use: a process that never draws through the manager keeps the room.
  if (!m_vertices) {
    // The elements are left uninitialised; for kMaxQuads that is 65,536 vertices, 2 MiB.
    m_vertices = std::make_unique_for_overwrite<SGQuadVertex[]>(static_cast<size_t>(kMaxQuads) * 4);
    m_orders = std::make_unique_for_overwrite<Order[]>(static_cast<size_t>(kMaxQuads));
  }
  m_texture = texture;
  m_blend = blend;
}

void SGES2QuadBatch::makeBuffers() {
  // The strip index buffer being nonzero marks the whole set as made, so a second call does
  // nothing.
  if (m_stripIndexBuffer != 0) return;
  glGenBuffers(static_cast<GLsizei>(m_vertexBuffers.size()), m_vertexBuffers.data());
  // Zero sizes make the next send give each vertex buffer storage.
  m_vertexBufferSizes.fill(0);
  glGenBuffers(1, &m_indexBuffer);
  glGenBuffers(1, &m_stripIndexBuffer);
  m_indices.resize(static_cast<size_t>(kMaxQuads) * 6);
  // m_indices first holds the strip indices of every possible quad for the static upload, then
  // serves as scratch for runs with tiles.
  for (int quad = 0; quad < kMaxQuads; ++quad) writeIndices(quad, Order::Strip, &m_indices[static_cast<size_t>(quad) * 6]);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_stripIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indices.size() * sizeof(GLushort)), m_indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void SGES2QuadBatch::forgetBuffers(bool deleteThem) {
  // Buffers are deleted only when asked and when they exist; otherwise the names are just dropped,
  // their context being gone.
  if (deleteThem && m_stripIndexBuffer != 0) {
    glDeleteBuffers(static_cast<GLsizei>(m_vertexBuffers.size()), m_vertexBuffers.data());
    glDeleteBuffers(1, &m_indexBuffer);
    glDeleteBuffers(1, &m_stripIndexBuffer);
  }
  m_vertexBuffers.fill(0);
  m_vertexBufferSizes.fill(0);
  m_indexBuffer = m_stripIndexBuffer = 0;
  m_count = 0;
  m_hasTiles = false;
  m_tinted = false;
  m_unflushedQuads = 0;
}

void SGES2QuadBatch::bindIndices() {
  if (!m_hasTiles) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_stripIndexBuffer);
    return;
  }
  // Only the run's quads are rewritten and uploaded, m_count times 6 indices.
  for (int quad = 0; quad < m_count; ++quad)
    writeIndices(quad, m_orders[static_cast<size_t>(quad)], &m_indices[static_cast<size_t>(quad) * 6]);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
  SGES2GL().bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_count) * 6 * sizeof(GLushort),
                       m_indices.data(), GL_STREAM_DRAW);
}

void SGES2QuadBatch::send() {
  if (m_count == 0) return;
  if (m_stripIndexBuffer == 0) makeBuffers();
  const size_t slot = m_nextBuffer;
  // Slots are taken in turn: 0, 1, 2, 3, 0 and so on.
  m_nextBuffer = (m_nextBuffer + 1) % m_vertexBuffers.size();
  const auto bytes = static_cast<GLsizeiptr>(static_cast<size_t>(m_count) * 4 * sizeof(SGQuadVertex));
  glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffers[slot]);
  // Storage grows only when the run is larger; smaller runs write into what is there. A run of 600
  // quads, 76,800 bytes, in a 65,536-byte buffer grows it to 131,072.
  if (m_vertexBufferSizes[slot] < bytes) {
    m_vertexBufferSizes[slot] = grownSize(bytes);
    SGES2GL().bufferData(GL_ARRAY_BUFFER, m_vertexBufferSizes[slot], nullptr, GL_STREAM_DRAW);
  }
  SGES2GL().bufferSubData(GL_ARRAY_BUFFER, 0, bytes, m_vertices.get());
  // The attribute pointers record the buffer bound at this moment, so they must follow the bind
  // above.
  pointAttribute(SGES2Position, 2, offsetof(SGQuadVertex, x));
  pointAttribute(SGES2TexCoord, 2, offsetof(SGQuadVertex, s));
  pointAttribute(SGES2Color, 4, offsetof(SGQuadVertex, r));
  bindIndices();
  m_bindTexture(m_texture);
  m_useProgramFor(m_tinted);
  SGES2GL().blendFunc(m_blend.source, m_blend.destination);
  SGES2GL().drawElements(GL_TRIANGLES, m_count * 6, GL_UNSIGNED_SHORT, nullptr);
  m_unflushedQuads += m_count;
  // The count spans runs: with 1024, runs of 600 then 500 flush after the second and the count
  // goes back to 0, not 76.
  if (m_flushQuads > 0 && m_unflushedQuads >= m_flushQuads) {
    SGES2GL().flush();
    m_unflushedQuads = 0;
  }
  for (GLuint location : {SGES2Position, SGES2TexCoord, SGES2Color}) glDisableVertexAttribArray(location);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // Cleared so the next add starts a new run with fresh tint and order flags.
  m_count = 0;
  m_hasTiles = false;
  m_tinted = false;
}
