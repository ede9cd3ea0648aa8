// Particle systems under the ES 2.0 render manager: batches of up to kBatch particles, each batch one triangle
// strip in one interleaved array, the particles joined by degenerate triangles.
#include <algorithm>

#include "SGBlendMode.h"
#include "SGDrawHelpers.h"
#include "SGParticleSystemNode.h"
#include "SGRenderManagerES2.h"

namespace {

constexpr int kBatch = 5000;
constexpr int kFloatsPerVertex = 8;  // the most a vertex takes: position, texture coordinates, colour
constexpr int kBatchVertices = 6 * kBatch - 2;

// Writes one particle's strip vertices from `vertex` on: its six corners (top-left twice, top-right, bottom-left,
// bottom-right twice) less the first for a batch's first particle and the last for its last. Returns the next
// vertex.
int writeParticle(float* vertices, int vertex, int floatsPerVertex, const SGParticleQuad& quad,
                  const SGTextureRect* rect, bool first, bool last) {
  float corners[12];
  rotate6(quad.x, quad.y, quad.width / 2.0f, quad.height / 2.0f, quad.rotation, corners, 2);
  for (int corner = first ? 1 : 0; corner < (last ? 5 : 6); ++corner) {
    float* out = vertices + vertex * floatsPerVertex;
    out[0] = corners[corner * 2];
    out[1] = corners[corner * 2 + 1];
    if (rect) {
      // Top-left (x0, y1), top-right (x1, y1), bottom-left (x0, y0), bottom-right (x1, y0).
      const bool right = corner == 2 || corner >= 4;
      const bool top = corner <= 2;
      out[2] = right ? rect->x1 : rect->x0;
      out[3] = top ? rect->y1 : rect->y0;
      out += 2;
    }
    out[2] = quad.color.r;
    out[3] = quad.color.g;
    out[4] = quad.color.b;
    out[5] = quad.color.a;
    ++vertex;
  }
  return vertex;
}

float* batchVertices() {
  static std::vector<float> vertices(static_cast<size_t>(kBatchVertices * kFloatsPerVertex));
  return vertices.data();
}

}  // namespace

void SGRenderManagerES2::renderParticleSystem(SGParticleSystemNode& node) {
  const float time = node.time.numberValue();
  const SGParticleParameters& params = node.parameters();
  const SGImage& image = params.image;
  const int32_t blendMode = node.blendingMode.intValue();
  const bool spawn = node.spawnParticles.boolValue();
  const int32_t count = node.particleCount();
  const bool textured = image.textureWidth >= 1;
  const bool premultiplied = textured && image.premultiplied;
  SGSetBlendMode(blendMode, !premultiplied && params.color.a < 1.0f);
  bindTexture(textured ? image.texture : _whiteTexture);
  setModelMatrix(SGMatrixIdentity());

  const int floatsPerVertex = textured ? 8 : 6;
  float* vertices = batchVertices();
  SGParticle* particles = node.particles();
  for (int32_t start = 0; start < count; start += kBatch) {
    const int m = std::min(kBatch, count - start);
    const int vertexCount = 6 * m - 2;
    std::fill(vertices, vertices + vertexCount * floatsPerVertex, 0.0f);
    int vertex = 0;
    for (int j = 0; j < m; ++j) {
      SGParticleQuad quad{};
      const bool first = j == 0, last = j == m - 1;
      if (node.advanceParticle(particles[start + j], time, spawn, premultiplied, quad))
        writeParticle(vertices, vertex, floatsPerVertex, quad, textured ? &image.rect : nullptr, first, last);
      vertex += 6 - (first ? 1 : 0) - (last ? 1 : 0);
    }
    drawArrays(GL_TRIANGLE_STRIP, vertexCount, vertices, textured, true);
  }
}
