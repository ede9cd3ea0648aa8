// Sprite drawing of the ES 2.0 render manager: every sprite is a quad (or, tiled, a quad per tile) around its own
// centre, turned by its angle and moved to its position on the processor, and batched.
#include <algorithm>

#include "SGBlendMode.h"
#include "SGClearMarginTrim.h"
#include "SGDrawHelpers.h"
#include "SGRenderManagerES2.h"
#include "SGSpriteGeometry.h"

void SGRenderManagerES2::renderSprite(SGSpriteNode& node) {
  const SGSpriteDrawState& params = node.drawState();
  if (params.color.a == 0.0f || !params.visible) return;
  // A premultiplied image blends from one; otherwise the source alpha matters only below full opacity.
  const SGBlendFactors blend = SGBlendFactorsFor(params.blendMode, !params.premultipliedDraw && params.color.a < 1.0f);
  if (params.image.textureWidth < 1) {
    // Untextured: the white texture's one texel, so the colour alone shows.
    addSpriteQuads(params, _whiteTexture, blend, params.rect.halfWidth, params.rect.halfHeight,
                   SGTextureRect{0.0f, 0.0f, 0.0f, 0.0f});
  } else if (params.horizontalWrapping == SGWrapTile || params.verticalWrapping == SGWrapTile) {
    renderTiledSprite(node, params, blend);
  } else if (params.horizontalWrapping == SGWrapStretch && params.verticalWrapping == SGWrapStretch) {
    addSpriteQuads(params, params.image.texture, blend, params.rect.halfWidth, params.rect.halfHeight,
                   params.image.rect);
  } else {
    const SGSpriteExtent extent = SGCroppedExtent(params);
    addSpriteQuads(params, params.image.texture, blend, extent.halfWidth, extent.halfHeight, extent.rect);
  }
}

void SGRenderManagerES2::addSpriteQuads(const SGSpriteDrawState& params, GLuint texture, SGBlendFactors blend,
                                        float hw, float hh, const SGTextureRect& rect) {
  SGQuadExtent e{-hw, -hh, hw, hh, rect};
  // Where the image's clear border draws nothing, the quad leaves it out.
  if (texture == params.image.texture && _blending && SGZeroSourceKeepsDestination(blend)) {
    const SGImage& image = params.image;
    const std::optional<SGQuadExtent> trimmed =
        SGTrimToClearMargins(hw, hh, rect, image.textureWidth, image.textureHeight, image.clearMargins);
    if (!trimmed) return;
    e = *trimmed;
  }
  // Top-left, top-right, bottom-left, bottom-right with the texture rectangle's matching corners.
  const SGTextureRect& t = e.rect;
  const float strip[16] = {e.left,  e.top,    t.x0, t.y1, e.right, e.top,    t.x1, t.y1,
                           e.left,  e.bottom, t.x0, t.y0, e.right, e.bottom, t.x1, t.y0};
  float sine = 0.0f, cosine = 1.0f;
  sincos_d(params.angle, &sine, &cosine);
  addQuads(texture, blend, SGES2QuadBatch::Order::Strip, strip, 1, params.rect.x, params.rect.y, sine, cosine,
           params.color);
}

void SGRenderManagerES2::renderTiledSprite(SGSpriteNode& node, const SGSpriteDrawState& params,
                                           SGBlendFactors blend) {
  if (!SGUpdateTileGeometry(params, node.tileCache, SGTilePlacement::AroundCentre)) return;
  float sine = 0.0f, cosine = 1.0f;
  sincos_d(params.angle, &sine, &cosine);
  // Each tile is six vertices, bottom-left, bottom-right, top-left, bottom-right, top-left, top-right: its quad
  // is the first three and the last.
  const float* vertices = node.tileCache.vertices.data();
  const int tiles = node.tileCache.vertexCount / 6;
  _tileCorners.resize(static_cast<size_t>(tiles) * 16);
  for (int tile = 0; tile < tiles; ++tile) {
    const float* from = vertices + tile * 24;
    float* to = &_tileCorners[static_cast<size_t>(tile) * 16];
    std::copy(from, from + 12, to);
    std::copy(from + 20, from + 24, to + 12);
  }
  addQuads(params.image.texture, blend, SGES2QuadBatch::Order::Tile, _tileCorners.data(), tiles, params.rect.x,
           params.rect.y, sine, cosine, params.color);
}
