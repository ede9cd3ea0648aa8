/*
 * Draws one sprite through the ES 1.1 fixed-function entry points, and caches GL's current colour
 * so that color4f is called only when the colour changes. SGES1DrawSprite skips hidden or fully
 * transparent sprites, sets colour and blend mode, then picks one of four ways from the image and
 * the wrapping modes: an untextured quad, a tiled triangle list placed by the matrix stack, one
 * stretched quad, or one cropped quad. Whichever path runs, the blend mode is set back to normal
 * afterwards. After anything else changes GL's colour, such as a draw with a colour array,
 * SGES1ForgetColor must be called so the cache is not trusted.
 */
#include <cmath>
#include <limits>

#include "SGBlendMode.h"
#include "SGDrawHelpers.h"
#include "SGES1Drawing.h"
#include "SGSpriteGeometry.h"

// Starts as opaque white, GL's initial current colour, so a first request for white makes no call.
SGColor SGCurrentColor{1.0f, 1.0f, 1.0f, 1.0f};

void SGES1SetColor(SGES1Functions& gl, const SGColor& color) {
  if (color == SGCurrentColor) return;
  SGCurrentColor = color;
  gl.color4f(color.r, color.g, color.b, color.a);
}

void SGES1ForgetColor() {
  // NaN equals no float, itself included, so no colour compares equal to this one component by
  // component and the next SGES1SetColor reaches GL.
  const float unknown = std::numeric_limits<float>::quiet_NaN();
  SGCurrentColor = SGColor{unknown, unknown, unknown, unknown};
}

namespace {

// A rotated rectangle as a four-vertex strip, with the texture rectangle's corners in the same order.
void drawQuad(SGES1Functions& gl, const SGRect& rect, float angle, const SGTextureRect& t) {
  float positions[8];
  rotate4(rect.x, rect.y, rect.halfWidth, rect.halfHeight, angle, positions, 0);
  const float texCoords[8] = {t.x0, t.y1, t.x1, t.y1, t.x0, t.y0, t.x1, t.y0};
  gl.vertexPointer(2, GL_FLOAT, 0, positions);
  gl.texCoordPointer(2, GL_FLOAT, 0, texCoords);
  gl.drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void drawMissingTexture(SGES1Functions& gl, const SGSpriteDrawState& state) {
  // With texturing off the quad shows in the current colour alone; it is turned back on because
  // the other paths expect it enabled.
  gl.disable(GL_TEXTURE_2D);
  drawQuad(gl, state.rect, state.angle, SGTextureRect{});
  gl.enable(GL_TEXTURE_2D);
}

void drawStretched(SGES1Functions& gl, const SGSpriteDrawState& state) {
  gl.bindTexture(GL_TEXTURE_2D, state.image.texture);
  drawQuad(gl, state.rect, state.angle, state.image.rect);
}

void drawCropped(SGES1Functions& gl, const SGSpriteDrawState& state) {
  gl.bindTexture(GL_TEXTURE_2D, state.image.texture);
  const SGSpriteExtent extent = SGCroppedExtent(state);
  // The centre stays where the sprite is; only the half-size and the texture rectangle come from
  // the cropped extent.
  drawQuad(gl, SGRect{state.rect.x, state.rect.y, extent.halfWidth, extent.halfHeight}, state.angle, extent.rect);
}

// The tiles are placed from the corner and moved under the matrix: to the sprite's whole-pixel position, turned,
// then back by the origin.
void drawTiled(SGES1Functions& gl, const SGSpriteDrawState& state, SGSpriteTileCache& cache) {
  // Nothing is drawn, and no matrix is pushed, when the geometry cannot be updated or holds no
  // vertex.
  if (!SGUpdateTileGeometry(state, cache, SGTilePlacement::FromCorner) || cache.vertexCount == 0) return;
  gl.bindTexture(GL_TEXTURE_2D, state.image.texture);
  gl.pushMatrix();
  // Snaps to the whole pixel below: 10.7 becomes 10, -0.3 becomes -1.
  gl.translatef(std::floor(state.rect.x), std::floor(state.rect.y), 0.0f);
  gl.rotatef(state.angle, 0.0f, 0.0f, 1.0f);
  gl.translatef(cache.originX, cache.originY, 0.0f);
  // Each cache vertex is four floats, x y then s t, so the texture coordinates start two floats
  // in.
  const GLsizei stride = 4 * sizeof(float);
  gl.vertexPointer(2, GL_FLOAT, stride, cache.vertices.data());
  gl.texCoordPointer(2, GL_FLOAT, stride, cache.vertices.data() + 2);
  gl.drawArrays(GL_TRIANGLES, 0, cache.vertexCount);
  gl.popMatrix();
}

}  // namespace

void SGES1DrawSprite(SGES1Functions& gl, SGSpriteNode& sprite) {
  const SGSpriteDrawState& state = sprite.drawState();
  // Returns before any GL state is touched, so the blend mode is left as it was.
  if (state.color.a == 0.0f || !state.visible) return;
  SGES1SetColor(gl, state.color);
  const bool premultipliedImage = state.image.textureWidth >= 1 && state.image.premultiplied;
  // The second argument is true only for a colour with alpha below 1 on a texture that is not
  // premultiplied; a missing texture counts as not premultiplied.
  SGSetBlendMode(state.blendMode, !premultipliedImage && state.color.a < 1.0f);
  // Tiling on either axis wins; stretching needs both axes; any other mix is cropped, so
  // horizontal stretch with vertical crop is cropped.
  if (state.image.textureWidth < 1)
    drawMissingTexture(gl, state);
  else if (state.horizontalWrapping == SGWrapTile || state.verticalWrapping == SGWrapTile)
    drawTiled(gl, state, sprite.tileCache);
  else if (state.horizontalWrapping == SGWrapStretch && state.verticalWrapping == SGWrapStretch)
    drawStretched(gl, state);
  else
    drawCropped(gl, state);
  // Every drawn sprite leaves normal blending for the next node.
  SGSetBlendMode(SGBlendModeNormal, false);
}
