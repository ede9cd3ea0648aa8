// Sprite drawing of the ES 2.0 render manager: every sprite is a strip (or, tiled, triangles) around its own
// centre, placed by the model matrix.
#include <algorithm>

#include "SGBlendMode.h"
#include "SGRenderManagerES2.h"
#include "SGSpriteGeometry.h"

namespace {

// The strip top-left, top-right, bottom-left, bottom-right with the texture rectangle's matching corners.
void texturedStrip(float hw, float hh, const SGTextureRect& t, float out[16]) {
  const float strip[16] = {-hw, hh, t.x0, t.y1, hw, hh, t.x1, t.y1, -hw, -hh, t.x0, t.y0, hw, -hh, t.x1, t.y0};
  std::copy(strip, strip + 16, out);
}

}  // namespace

void SGRenderManagerES2::renderSprite(SGSpriteNode& node) {
  const SGSpriteDrawState& params = node.drawState();
  if (params.color.a == 0.0f || !params.visible) return;
  setColor(params.color);
  // A premultiplied image blends from one; otherwise the source alpha matters only below full opacity.
  SGSetBlendMode(params.blendMode, !params.premultipliedDraw && params.color.a < 1.0f);
  setModelMatrix(SGMatrixModel(params.rect.x, params.rect.y, params.angle));
  if (params.image.textureWidth < 1)
    renderColoredSprite(params);
  else if (params.horizontalWrapping == SGWrapTile || params.verticalWrapping == SGWrapTile)
    renderTiledSprite(node, params);
  else if (params.horizontalWrapping == SGWrapStretch && params.verticalWrapping == SGWrapStretch)
    renderTexturedSprite(params);
  else
    renderFixedSprite(params);
}

void SGRenderManagerES2::renderColoredSprite(const SGSpriteDrawState& params) {
  const float hw = params.rect.halfWidth, hh = params.rect.halfHeight;
  const float strip[8] = {-hw, hh, hw, hh, -hw, -hh, hw, -hh};
  bindTexture(_whiteTexture);
  drawArrays(GL_TRIANGLE_STRIP, 4, strip, false, false);
}

void SGRenderManagerES2::renderTexturedSprite(const SGSpriteDrawState& params) {
  float strip[16];
  texturedStrip(params.rect.halfWidth, params.rect.halfHeight, params.image.rect, strip);
  bindTexture(params.image.texture);
  drawArrays(GL_TRIANGLE_STRIP, 4, strip, true, false);
}

void SGRenderManagerES2::renderFixedSprite(const SGSpriteDrawState& params) {
  const SGSpriteExtent extent = SGCroppedExtent(params);
  float strip[16];
  texturedStrip(extent.halfWidth, extent.halfHeight, extent.rect, strip);
  bindTexture(params.image.texture);
  drawArrays(GL_TRIANGLE_STRIP, 4, strip, true, false);
}

void SGRenderManagerES2::renderTiledSprite(SGSpriteNode& node, const SGSpriteDrawState& params) {
  if (!SGUpdateTileGeometry(params, node.tileCache, SGTilePlacement::AroundCentre)) return;
  bindTexture(params.image.texture);
  drawArrays(GL_TRIANGLES, node.tileCache.vertexCount, node.tileCache.vertices.data(), true, false);
}
