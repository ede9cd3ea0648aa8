// The overlay leaves the GL state as it found it: every piece it changes is put back, so a game frame drawn
// after an overlay frame is the same as before it.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "ES2Stage.h"
#include "SGColor.h"
#include "ZROverlay.h"

namespace zroverlay {
namespace {

// An overlay with something of every kind: text, a rounded border, an image-less button, the turning wheel.
std::unique_ptr<Overlay> busyOverlay() {
  // Advancing 0.3 s puts the alert and the wheel part way into their animations before any draw.
  auto overlay = std::make_unique<Overlay>();
  overlay->showAlert("Tweet Request", "Open the web site?", {"Yes", "No"}, {});
  auto wheel = std::make_shared<ActivityIndicator>(Rect{20, 20, 20, 20});
  wheel->setBorder(Color::white(), 1.0f);
  overlay->root().addChild(wheel);
  wheel->startAnimating();
  overlay->advance(0.3);
  return overlay;
}

class GLStateTest : public zrtest::ES2Test {};

TEST_F(GLStateTest, AGameFrameAfterAnOverlayFrameIsUnchanged) {
  // Sprites of one texture: the manager binds it once and trusts its cache from then on.
  zrtest::ES2Stage stage;
  // Four RGBA texels for a 2 × 2 image; the last one has alpha 128.
  std::vector<zrtest::Pixel> texels = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
  SGImage image = zrtest::makeImage(2, 2, texels);
  stage.sprite(20, 20, 16, 16, SGColor{1.0f, 0.5f, 0.0f, 1.0f})->image.setValue(image, true);
  stage.sprite(44, 40, 24, 24, SGColor{1.0f, 1.0f, 1.0f, 0.75f})->image.setValue(image, true);
  // The reference picture, rendered before the overlay has touched any GL state.
  std::vector<zrtest::Pixel> before = stage.render();
  auto overlay = busyOverlay();
  // Each overlay draw is followed by a game render that must match the reference. Any binding the
  // overlay left changed would break the texture binding the stage set once and relies on.
  for (int frame = 0; frame < 2; ++frame) {
    overlay->draw(zrtest::kStageSize, zrtest::kStageSize, 1.0f);
    EXPECT_EQ(stage.render(), before) << "frame " << frame;
  }
  // The overlay is released before the image's texture is freed.
  overlay.reset();
  image.freeImage();
}

// Every value the overlay could disturb, read back.
struct GLSnapshot {
  // Only vertex attribute 0 and texture units 0 and 1 are captured; a change anywhere else goes
  // unchecked.
  GLint program, activeTexture, texture0, texture1, arrayBuffer, elementBuffer, viewport[4], scissorBox[4];
  GLint attribEnabled, attribSize, attribStride, attribBuffer, blendSrc, blendDst, blendSrcAlpha, blendDstAlpha;
  GLint blendEquation, blendEquationAlpha;
  void* attribPointer;
  GLfloat attribValue[4];
  GLboolean blend, scissor, depth, cull;

  // Reading unit 1's binding means switching the active unit, so take puts back the unit it found
  // before reading the rest. Taking a snapshot therefore leaves the state as it was.
  static GLSnapshot take() {
    GLSnapshot s{};
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture0);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture1);
    glActiveTexture(static_cast<GLenum>(s.activeTexture));
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementBuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
    // Attribute 0 is the one the test points at client memory, so its pointer is compared as an
    // address.
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.attribEnabled);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &s.attribSize);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &s.attribStride);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &s.attribBuffer);
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &s.attribPointer);
    // The constant value used while the array is disabled; the test sets it to non-default numbers
    // so an overwrite shows.
    glGetVertexAttribfv(0, GL_CURRENT_VERTEX_ATTRIB, s.attribValue);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrc);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDst);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEquation);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendEquationAlpha);
    s.blend = glIsEnabled(GL_BLEND);
    s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    s.depth = glIsEnabled(GL_DEPTH_TEST);
    s.cull = glIsEnabled(GL_CULL_FACE);
    return s;
  }
};

// Compares field by field, so a failure names the piece of state that differs.
void expectSame(const GLSnapshot& a, const GLSnapshot& b) {
  EXPECT_EQ(a.program, b.program);
  EXPECT_EQ(a.activeTexture, b.activeTexture);
  EXPECT_EQ(a.texture0, b.texture0);
  EXPECT_EQ(a.texture1, b.texture1);
  EXPECT_EQ(a.arrayBuffer, b.arrayBuffer);
  EXPECT_EQ(a.elementBuffer, b.elementBuffer);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.viewport[i], b.viewport[i]);
    EXPECT_EQ(a.scissorBox[i], b.scissorBox[i]);
    EXPECT_EQ(a.attribValue[i], b.attribValue[i]);
  }
  EXPECT_EQ(a.attribEnabled, b.attribEnabled);
  EXPECT_EQ(a.attribSize, b.attribSize);
  EXPECT_EQ(a.attribStride, b.attribStride);
  EXPECT_EQ(a.attribBuffer, b.attribBuffer);
  EXPECT_EQ(a.attribPointer, b.attribPointer);
  EXPECT_EQ(a.blendSrc, b.blendSrc);
  EXPECT_EQ(a.blendDst, b.blendDst);
  EXPECT_EQ(a.blendSrcAlpha, b.blendSrcAlpha);
  EXPECT_EQ(a.blendDstAlpha, b.blendDstAlpha);
  EXPECT_EQ(a.blendEquation, b.blendEquation);
  EXPECT_EQ(a.blendEquationAlpha, b.blendEquationAlpha);
  EXPECT_EQ(a.blend, b.blend);
  EXPECT_EQ(a.scissor, b.scissor);
  EXPECT_EQ(a.depth, b.depth);
  EXPECT_EQ(a.cull, b.cull);
}

TEST_F(GLStateTest, EveryPieceOfStateTheOverlayChangesIsPutBack) {
  // A game that left unusual state behind: a client-side position array and a buffer of its own for another
  // attribute, texture unit 1 active, scissoring, no blending, a different viewport.
  static const GLfloat clientVertices[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  // Buffer 0 backs attribute 1 with 64 bytes. Buffer 1 stays bound as the element array, while the
  // array binding returns to 0.
  GLuint buffers[2] = {0, 0};
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // With no array buffer bound, the last argument is a client address. The overlay must restore
  // it, along with size 4 and stride 8.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 8, clientVertices);
  glEnableVertexAttribArray(0);
  glVertexAttrib4f(0, 0.25f, 0.5f, 0.75f, 1.0f);
  GLuint textures[2] = {0, 0};
  glGenTextures(2, textures);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textures[0]);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, textures[1]);
  glDisable(GL_BLEND);
  // Unusual factors and equations, with blending disabled, so an overlay that enables blending or
  // sets its own function shows up in the snapshot.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_DST_ALPHA);
  glBlendEquationSeparate(GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 2, 30, 40);
  glEnable(GL_CULL_FACE);
  glViewport(3, 4, 50, 60);
  // Taken last, with unit 1 active and every setting above in place.
  GLSnapshot before = GLSnapshot::take();

  auto overlay = busyOverlay();
  // Scale 2, at a size that differs from the viewport set above, so the overlay must set its own
  // viewport and restore this one.
  overlay->draw(zrtest::kStageSize, zrtest::kStageSize, 2.0f);
  expectSame(before, GLSnapshot::take());
  // Neither the overlay's GL calls nor take raised an error.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Puts the state back to defaults for later tests, then deletes the textures and buffers made
  // here.
  overlay.reset();
  glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
  glDisableVertexAttribArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
  glDeleteTextures(2, textures);
  glDeleteBuffers(2, buffers);
}

}  // namespace
}  // namespace zroverlay
