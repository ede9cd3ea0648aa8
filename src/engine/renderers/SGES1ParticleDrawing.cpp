#include <algorithm>
#include <vector>

#include "SGBlendMode.h"
#include "SGDrawHelpers.h"
#include "SGES1Drawing.h"
#include "SGParticleSystemNode.h"

namespace {

// The most vertices one batch takes: a strip of six per particle, less the first and the last.
constexpr int kBatchVertices = 6 * SGES1ParticleBatch - 2;

// One batch's three client arrays, shared by every particle system (main thread only).
struct BatchArrays {
  std::vector<float> positions = std::vector<float>(kBatchVertices * 2);
  std::vector<float> texCoords = std::vector<float>(kBatchVertices * 2);
  std::vector<float> colors = std::vector<float>(kBatchVertices * 4);

  void clear() {
    for (std::vector<float>* array : {&positions, &texCoords, &colors}) std::fill(array->begin(), array->end(), 0.0f);
  }
};

BatchArrays& batchArrays() {
  static BatchArrays arrays;
  return arrays;
}

// Writes the strip vertices of particle `index` of a batch of `count`: its four corners, the first one repeated
// before them unless it opens the batch, the last one after them unless it closes it.
void writeParticle(BatchArrays& arrays, int index, int count, const SGParticleQuad& quad, const SGTextureRect& t,
                   bool textured) {
  float corners[8];
  rotate4(quad.x, quad.y, quad.width * 0.5f, quad.height * 0.5f, quad.rotation, corners, 0);
  const float cornerTexCoords[8] = {t.x0, t.y1, t.x1, t.y1, t.x0, t.y0, t.x1, t.y0};
  int order[6];
  int n = 0;
  if (index > 0) order[n++] = 0;
  for (int corner = 0; corner < 4; ++corner) order[n++] = corner;
  if (index < count - 1) order[n++] = 3;
  int at = index == 0 ? 0 : 6 * index - 1;
  for (int i = 0; i < n; ++i, ++at) {
    const int corner = order[i];
    arrays.positions[at * 2] = corners[corner * 2];
    arrays.positions[at * 2 + 1] = corners[corner * 2 + 1];
    if (textured) {
      arrays.texCoords[at * 2] = cornerTexCoords[corner * 2];
      arrays.texCoords[at * 2 + 1] = cornerTexCoords[corner * 2 + 1];
    }
    float* color = &arrays.colors[at * 4];
    color[0] = quad.color.r;
    color[1] = quad.color.g;
    color[2] = quad.color.b;
    color[3] = quad.color.a;
  }
}

}  // namespace

void SGES1DrawParticles(SGES1Functions& gl, SGParticleSystemNode& system) {
  const float time = system.time.numberValue();
  const SGImage& image = system.parameters().image;
  const int32_t blendingMode = system.blendingMode.intValue();
  const bool spawn = system.spawnParticles.boolValue();
  const int32_t count = system.particleCount();
  const bool textured = image.textureWidth >= 1;
  const bool premultiplied = textured && image.premultiplied;
  SGSetBlendMode(blendingMode, !premultiplied && system.parameters().color.a < 1.0f);
  if (textured)
    gl.bindTexture(GL_TEXTURE_2D, image.texture);
  else
    gl.disable(GL_TEXTURE_2D);

  BatchArrays& arrays = batchArrays();
  SGParticle* particles = system.particles();
  for (int32_t first = 0; first < count; first += SGES1ParticleBatch) {
    const int batch = std::min(SGES1ParticleBatch, count - first);
    arrays.clear();
    for (int i = 0; i < batch; ++i) {
      SGParticleQuad quad{};
      if (system.advanceParticle(particles[first + i], time, spawn, premultiplied, quad))
        writeParticle(arrays, i, batch, quad, image.rect, textured);
    }
    gl.vertexPointer(2, GL_FLOAT, 0, arrays.positions.data());
    gl.texCoordPointer(2, GL_FLOAT, 0, arrays.texCoords.data());
    gl.colorPointer(4, GL_FLOAT, 0, arrays.colors.data());
    gl.enableClientState(GL_COLOR_ARRAY);
    gl.drawArrays(GL_TRIANGLE_STRIP, 0, 6 * batch - 2);
    gl.disableClientState(GL_COLOR_ARRAY);
    // GL's current colour is undefined after a draw with a colour array.
    SGES1ForgetColor();
  }

  SGSetBlendMode(SGBlendModeNormal, false);
  if (!textured) gl.enable(GL_TEXTURE_2D);
}
