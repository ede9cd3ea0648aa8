// Replicated and wrapped spaces under the ES 2.0 render manager: not redrawn under a changed matrix, but drawn
// once with a longer offset list handed to their own manager, so each copy costs one draw call per node.
#include "SGDrawHelpers.h"
#include "SGRenderManagerES2.h"
#include "SGReplicatorNode.h"
#include "SGWrapNode.h"

namespace {

// Every offset of `offsets` moved by (dx, dy), appended to `list`.
void appendShifted(std::vector<SGOffset>& list, const std::vector<SGOffset>& offsets, float dx, float dy) {
  for (const SGOffset& offset : offsets) list.push_back({offset.x + dx, offset.y + dy});
}

// The shift that brings a copy back over the area: back by the wrap size from its far half, forward otherwise.
float wrapShift(float position, float size) { return position >= size / 2.0f ? -size : size; }

}  // namespace

void SGRenderManagerES2::renderReplicator(SGReplicatorNode& node, cache_t& cache) {
  const int32_t copies = node.copies.intValue();
  if (copies <= 0) return;
  const float spacing = node.spacing.numberValue();
  const float angle = node.angle.numberValue();
  const bool inputsChanged = updateCache(cache, {spacing, angle, static_cast<double>(copies), 0, 0, 0, 0});
  if (inputsChanged || _offsetsChanged) {
    float sine = 0.0f, cosine = 1.0f;
    sincos_d(angle, &sine, &cosine);
    std::vector<SGOffset> list = _offsets;
    list.reserve(_offsets.size() * static_cast<size_t>(copies));
    for (int32_t i = 1; i < copies; ++i) {
      const float step = static_cast<float>(i) * spacing;
      appendShifted(list, _offsets, step * cosine, step * sine);
    }
    handOffsets(node, list);
  }
  node.renderContents();
}

void SGRenderManagerES2::renderWrap(SGWrapNode& node, cache_t& cache) {
  const float x = node.x.numberValue();
  const float y = node.y.numberValue();
  const float wrapWidth = node.wrapWidth.numberValue();
  const float wrapHeight = node.wrapHeight.numberValue();
  const bool wrapX = node.wrapX.boolValue();
  const bool wrapY = node.wrapY.boolValue();
  const bool inputsChanged = updateCache(cache, {x, y, wrapWidth, wrapHeight, wrapX ? 1.0 : 0.0, wrapY ? 1.0 : 0.0, 0});
  if (inputsChanged || _offsetsChanged) {
    const float dx = wrapShift(x, wrapWidth);
    const float dy = wrapShift(y, wrapHeight);
    std::vector<SGOffset> list = _offsets;
    if (wrapX) appendShifted(list, _offsets, dx, 0.0f);
    if (wrapY) appendShifted(list, _offsets, 0.0f, dy);
    if (wrapX && wrapY) appendShifted(list, _offsets, dx, dy);
    handOffsets(node, list);
  }
  node.renderContents();
}
