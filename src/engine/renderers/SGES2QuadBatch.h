// The quads the ES 2.0 render manager has drawn and not yet sent to GL. Every drawing of the manager (sprites,
// tiles, particles, at each of its offsets) is a list of quads whose vertices are already in the orthographic
// space's coordinates; consecutive quads that share a texture and a blend function make one run, sent as one
// indexed draw from a buffer object when a quad of another texture or blend comes, when the projection changes,
// before a clear and at the end of the frame's drawing. Quads keep their order, so what is drawn over what does
// not change.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "SGBlendMode.h"

// Where the program reads each vertex attribute (bound before it is linked).
enum SGES2Attribute : GLuint { SGES2Position = 0, SGES2TexCoord = 1, SGES2Color = 2 };

// A vertex as the program reads it: position, texture coordinates and colour.
struct SGQuadVertex {
  float x, y;
  float s, t;
  float r, g, b, a;
};

// How many quads the batch draws before it flushes them, for the renderer named (GL_RENDERER). Mesa's llvmpipe
// sets up the triangles of each draw on the calling thread but rasterizes them on its own threads only once they
// are flushed: handed over in parts of a thousand-odd quads, the first parts are drawn while the frame's later
// ones are still computed (measured on a frame of 5,000 sprites: 14 ms without, 12 ms with; parts of a few
// hundred cost more than they gain). Other renderers get 0: a GPU starts on its commands unasked, and on a tiling
// GPU a flush in the middle of a frame writes out and reloads its tiles.
int SGFlushQuadsFor(const char* renderer);

class SGES2QuadBatch {
 public:
  // 16-bit indices reach 65,536 vertices: a run of more quads is sent in several draws.
  static constexpr int kMaxQuads = 16384;
  // How a quad's four vertices make its two triangles: a strip's (0 1 2, 2 1 3: top-left, top-right,
  // bottom-left, bottom-right) or a tile's (0 1 2, 1 2 3: bottom-left, bottom-right, top-left, top-right).
  enum class Order { Strip, Tile };

  // `bindTexture` binds a texture for a run's draw: the manager's cached binding. `useProgramFor` makes current
  // the program a run is drawn with: one that multiplies by the vertex colour when `tinted`, else any that gives
  // the same pixels for opaque white vertices.
  SGES2QuadBatch(void (*bindTexture)(GLuint), void (*useProgramFor)(bool tinted));

  // The four vertices of one more quad of this texture and blend, to be written by the caller, `tinted` when any
  // of their colours is not opaque white; the run pending before it is sent first when its texture or blend
  // differ, or when it is full. A run is drawn tinted when any of its quads is.
  SGQuadVertex* add(GLuint texture, SGBlendFactors blend, Order order, bool tinted) {
    if (m_count == 0 || texture != m_texture || !(blend == m_blend) || m_count == kMaxQuads) begin(texture, blend);
    if (order == Order::Tile) m_hasTiles = true;
    m_tinted = m_tinted || tinted;
    m_orders[static_cast<size_t>(m_count)] = order;
    return &m_vertices[static_cast<size_t>(m_count++) * 4];
  }
  // Sends the pending run, if any, and leaves no buffer object bound and no attribute array enabled, so that
  // whatever draws next from client memory or with constant attributes is not misled.
  void send();
  bool empty() const { return m_count == 0; }
  // After a draw, once this many quads have been drawn since the last flush, they are flushed to the driver; 0
  // (the default) never flushes. See SGFlushQuadsFor.
  void setFlushQuads(int quads) { m_flushQuads = quads; }

  // The buffer objects live in the context current when they were made: made by the manager's set-up, deleted
  // (or, when that context is gone, forgotten) by its tear-down.
  void makeBuffers();
  void forgetBuffers(bool deleteThem);

 private:
  void begin(GLuint texture, SGBlendFactors blend);
  // Binds the index buffer for the pending run: the fixed one of strips when it holds strips alone, else the
  // indices of its own orders, uploaded.
  void bindIndices();

  void (*m_bindTexture)(GLuint);
  void (*m_useProgramFor)(bool);
  // Room for kMaxQuads, left unwritten until quads are added: the pages a frame never reaches are never touched.
  std::unique_ptr<SGQuadVertex[]> m_vertices;
  std::unique_ptr<Order[]> m_orders;
  std::vector<GLushort> m_indices;
  int m_count = 0;
  bool m_hasTiles = false;
  bool m_tinted = false;
  int m_flushQuads = 0;
  int m_unflushedQuads = 0;
  GLuint m_texture = 0;
  SGBlendFactors m_blend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  // Four vertex buffers taken in turn, so a GPU still drawing from one is not waited for; their sizes in bytes.
  std::array<GLuint, 4> m_vertexBuffers{};
  std::array<GLsizeiptr, 4> m_vertexBufferSizes{};
  size_t m_nextBuffer = 0;
  GLuint m_stripIndexBuffer = 0;  // 0 1 2 2 1 3 for every quad, made once
  GLuint m_indexBuffer = 0;       // the indices of a run with tiles
};
