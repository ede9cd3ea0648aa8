// Particle systems under the ES 2.0 render manager: each live particle is a quad in its own colour, batched with
// the manager's other quads. Particles are taken kBatch at a time, each batch added at every offset in turn, so
// that copies overlap in the same order as when every batch was one draw per offset.
#include <algorithm>

#include "SGBlendMode.h"
#include "SGDrawHelpers.h"
#include "SGParticleSystemNode.h"
#include "SGRenderManagerES2.h"

namespace {

constexpr int kBatch = 5000;

// The particle's four corners (top-left, top-right, bottom-left, bottom-right) in its colour, with the image
// rectangle's matching corners when it has one.
void writeParticle(const SGParticleQuad& quad, const SGTextureRect* rect, SGQuadVertex* out) {
  float corners[8];
  rotate4(quad.x, quad.y, quad.width / 2.0f, quad.height / 2.0f, quad.rotation, corners, 0);
  for (int corner = 0; corner < 4; ++corner) {
    const bool right = corner == 1 || corner == 3;
    const bool top = corner < 2;
    const float s = rect ? (right ? rect->x1 : rect->x0) : 0.0f;
    const float t = rect ? (top ? rect->y1 : rect->y0) : 0.0f;
    out[corner] = SGQuadVertex{corners[corner * 2], corners[corner * 2 + 1], s, t,
                               quad.color.r, quad.color.g, quad.color.b, quad.color.a};
  }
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
  const SGBlendFactors blend = SGBlendFactorsFor(blendMode, !premultiplied && params.color.a < 1.0f);
  const GLuint texture = textured ? image.texture : _whiteTexture;

  _particleVertices.resize(static_cast<size_t>(kBatch) * 4);
  SGParticle* particles = node.particles();
  for (int32_t start = 0; start < count; start += kBatch) {
    const int m = std::min(kBatch, count - start);
    // Every particle advances once a frame, whatever the number of offsets; only the live ones are drawn.
    int live = 0;
    for (int j = 0; j < m; ++j) {
      SGParticleQuad quad{};
      if (node.advanceParticle(particles[start + j], time, spawn, premultiplied, quad))
        writeParticle(quad, textured ? &image.rect : nullptr, &_particleVertices[static_cast<size_t>(live++) * 4]);
    }
    for (const SGOffset& offset : _offsets) {
      for (int quad = 0; quad < live; ++quad) {
        SGQuadVertex* out = _batch.add(texture, blend, SGES2QuadBatch::Order::Strip, true);
        const SGQuadVertex* in = &_particleVertices[static_cast<size_t>(quad) * 4];
        for (int corner = 0; corner < 4; ++corner) {
          out[corner] = in[corner];
          out[corner].x += offset.x;
          out[corner].y += offset.y;
        }
      }
    }
  }
}
