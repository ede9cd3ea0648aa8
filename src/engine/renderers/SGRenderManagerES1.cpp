#include "SGRenderManagerES1.h"

#include "SGClearNode.h"
#include "SGDrawHelpers.h"
#include "SGES1Context.h"
#include "SGES1Drawing.h"
#include "SGOrtho2DSpace.h"
#include "SGParticleSystemNode.h"
#include "SGReplicatorNode.h"
#include "SGSpriteNode.h"
#include "SGWrapNode.h"

namespace {

// How many renders are under way: only the outermost one checks and prepares the context, nested spaces draw
// through their own managers inside it.
int g_renderDepth = 0;
SGES1Functions* g_gl = nullptr;

struct RenderDepth {
  RenderDepth() { ++g_renderDepth; }
  ~RenderDepth() { --g_renderDepth; }
  RenderDepth(const RenderDepth&) = delete;
  RenderDepth& operator=(const RenderDepth&) = delete;
};

void drawClear(SGES1Functions& gl, SGClearNode& node) {
  const SGColor color = node.color.colorValue();
  gl.clearColor(color.r, color.g, color.b, color.a);
  gl.clear(GL_COLOR_BUFFER_BIT);
}

void drawOrtho(SGES1Functions& gl, SGOrtho2DSpace& space) {
  const float x = space.x.numberValue(), y = space.y.numberValue();
  const float width = space.width.numberValue(), height = space.height.numberValue();
  const float near = space.near.numberValue(), far = space.far.numberValue();
  const float rotation = space.modelRotation.numberValue();
  gl.matrixMode(GL_PROJECTION);
  gl.pushMatrix();
  gl.loadIdentity();
  gl.orthof(x, x + width, y, y + height, near, far);
  gl.matrixMode(GL_MODELVIEW);
  gl.pushMatrix();
  gl.loadIdentity();
  if (rotation != 0.0f) {
    const float centreX = x + width / 2, centreY = y + height / 2;
    gl.translatef(centreX, centreY, 0.0f);
    gl.rotatef(rotation, 0.0f, 0.0f, 1.0f);
    gl.translatef(-centreX, -centreY, 0.0f);
  }
  space.render();
  gl.matrixMode(GL_PROJECTION);
  gl.popMatrix();
  gl.matrixMode(GL_MODELVIEW);
  gl.popMatrix();
}

// The space's nodes `copies` times, each copy translated one more step of `spacing` in the direction `angle`.
void drawReplicator(SGES1Functions& gl, SGReplicatorNode& space) {
  const float spacing = space.spacing.numberValue();
  const float angle = space.angle.numberValue();
  const int32_t copies = space.copies.intValue();
  if (copies < 1) return;
  float sine = 0.0f, cosine = 1.0f;
  sincos_d(angle, &sine, &cosine);
  gl.pushMatrix();
  space.renderContents();
  for (int32_t copy = 1; copy < copies; ++copy) {
    gl.translatef(cosine * spacing, sine * spacing, 0.0f);
    space.renderContents();
  }
  gl.popMatrix();
}

void drawShifted(SGES1Functions& gl, SGWrapNode& space, float dx, float dy) {
  gl.pushMatrix();
  gl.translatef(dx, dy, 0.0f);
  space.renderContents();
  gl.popMatrix();
}

// The space's nodes in place, then shifted back or forward by the wrap size on each wrapped axis, and on both.
void drawWrap(SGES1Functions& gl, SGWrapNode& space) {
  const float x = space.x.numberValue(), y = space.y.numberValue();
  const bool wrapX = space.wrapX.boolValue(), wrapY = space.wrapY.boolValue();
  const float wrapWidth = space.wrapWidth.numberValue(), wrapHeight = space.wrapHeight.numberValue();
  space.renderContents();
  const float shiftX = x >= wrapWidth / 2 ? -wrapWidth : wrapWidth;
  const float shiftY = y >= wrapHeight / 2 ? -wrapHeight : wrapHeight;
  if (wrapX) drawShifted(gl, space, shiftX, 0.0f);
  if (wrapY) drawShifted(gl, space, 0.0f, shiftY);
  if (wrapX && wrapY) drawShifted(gl, space, shiftX, shiftY);
}

// The first matching class bit decides how a node is drawn; spaces of any other kind draw themselves.
void drawNode(SGES1Functions& gl, SGRenderNode* node) {
  const SGNodeClass bits = node->classBits();
  if (bits & SGClearNodeClass)
    drawClear(gl, *static_cast<SGClearNode*>(node));
  else if (bits & SGOrtho2DSpaceClass)
    drawOrtho(gl, *static_cast<SGOrtho2DSpace*>(node));
  else if (bits & SGParticleSystemNodeClass)
    SGES1DrawParticles(gl, *static_cast<SGParticleSystemNode*>(node));
  else if (bits & SGReplicatorNodeClass)
    drawReplicator(gl, *static_cast<SGReplicatorNode*>(node));
  else if (bits & SGSpriteNodeClass)
    SGES1DrawSprite(gl, *static_cast<SGSpriteNode*>(node));
  else if (bits & SGWrapNodeClass)
    drawWrap(gl, *static_cast<SGWrapNode*>(node));
  else if (bits & SGSpaceClass)
    static_cast<SGSpace*>(node)->render();
}

}  // namespace

void SGRenderManagerES1::render() {
  if (g_renderDepth == 0) g_gl = SGES1PrepareCurrentContext();
  if (!g_gl) return;
  RenderDepth depth;
  drawNodes(*g_gl);
}

void SGRenderManagerES1::drawNodes(SGES1Functions& gl) {
  // By index: drawing reads ports, and a read may run script code that changes the list.
  for (size_t i = 0; i < m_nodes.size(); ++i) drawNode(gl, m_nodes[i]);
}
