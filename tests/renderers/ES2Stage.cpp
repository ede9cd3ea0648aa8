/*
 * Fixtures for tests of the OpenGL ES 2.0 render manager. ES2Test sets the renderer switch and
 * rebuilds the manager's shared GL state before each test, then restores the default entry table
 * and clears the switch afterwards. ES2Stage owns a scene with one orthographic space the size of
 * the framebuffer, adds sprites to it, renders the scene and reads the frame back. CallCounter
 * swaps entries of the SGES2GL() table for wrappers that record into one file-wide Counts and then
 * call the real GL function, and it restores a default table when it is destroyed.
 */
#include "ES2Stage.h"

#include "SGES2Calls.h"
#include "SGRenderManagerES2.h"
#include "SGRendererSwitch.h"
#include "SGTextureUpload.h"

namespace zrtest {

void ES2Test::SetUp() {
  GLTest::SetUp();
  ZRShouldUseGLES2 = true;
  // The manager's GL objects are torn down and then made again, so no test inherits objects or
  // caches that an earlier test left behind.
  SGRenderManagerES2::tearDownGL();
  SGRenderManagerES2::setUpGL();
  // The viewport covers the whole stage, face culling is off, and blending uses source alpha and
  // one minus source alpha, so that the manager draws into the state the header says the player's
  // view sets.
  glViewport(0, 0, kStageSize, kStageSize);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ES2Test::TearDown() {
  // A value-initialised table replaces any wrappers a CallCounter left installed, and this happens
  // before the switch is turned off.
  SGES2GL() = SGES2Calls{};
  ZRShouldUseGLES2 = false;
}

SGImage makeImage(int width, int height, const std::vector<Pixel>& texels, int premultiplied) {
  GLuint texture = SGUploadTexture(GL_RGBA, GL_UNSIGNED_BYTE, width, height, texels.data());
  // The rect from 0 to 1 on both axes shows the whole texture.
  return SGImage(texture, width, height, SGTextureRect{0.0f, 0.0f, 1.0f, 1.0f}, premultiplied);
}

ES2Stage::ES2Stage() : m_scene(new SGScene(nullptr, nullptr)) {
  // The space is kStageSize units square with near -1 and far 1, so one unit maps to one
  // framebuffer pixel.
  m_space = static_cast<SGOrtho2DSpace*>(m_scene->createSpace(SGOrtho2DSpaceClass));
  m_space->width.setValue(static_cast<float>(kStageSize));
  m_space->height.setValue(static_cast<float>(kStageSize));
  m_space->near.setValue(-1.0f);
  m_space->far.setValue(1.0f);
}

ES2Stage::~ES2Stage() = default;

SGSpriteNode* ES2Stage::sprite(float x, float y, float width, float height, SGColor color, SGSpace* space) {
  // A null `space` means the stage's own orthographic space.
  auto* node = static_cast<SGSpriteNode*>((space ? space : m_space)->createNode(SGSpriteNodeClass));
  node->x.setValue(x);
  node->y.setValue(y);
  node->width.setValue(width);
  node->height.setValue(height);
  node->color.setColorValue(color);
  return node;
}

const std::vector<Pixel>& ES2Stage::render() {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  m_scene->render();
  // The buffer is resized to 64 × 64 pixels on every call, so glReadPixels always has room, and
  // at(x, y) reads index y × 64 + x.
  m_pixels.assign(static_cast<size_t>(kStageSize * kStageSize), Pixel{});
  glReadPixels(0, 0, kStageSize, kStageSize, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
  return m_pixels;
}

namespace {

// The wrappers are capture-less lambdas, so they reach the counts only through this global; two
// CallCounters alive at once would share it.
CallCounter::Counts g_counts;

}  // namespace

CallCounter::CallCounter() {
  // The counts are cleared before the wrappers are installed, so calls made before this counter
  // existed are not included.
  reset();
  SGES2Calls& calls = SGES2GL();
  calls.bindTexture = [](GLenum target, GLuint texture) {
    ++g_counts.binds;
    glBindTexture(target, texture);
  };
  calls.uniformMatrix4fv = [](GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    ++g_counts.matrices;
    glUniformMatrix4fv(location, count, transpose, value);
  };
  calls.blendFunc = [](GLenum source, GLenum destination) {
    ++g_counts.blends;
    glBlendFunc(source, destination);
  };
  calls.drawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
    // Each quad takes six indices, so a call drawing 12 indices records 2 quads.
    g_counts.draws.push_back(count / 6);
    GLint program = 0;
    // The program is queried before the call is passed on, so each recorded draw is paired with
    // the program that actually drew it.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    g_counts.programs.push_back(static_cast<GLuint>(program));
    glDrawElements(mode, count, type, indices);
  };
  calls.flush = [] {
    // This records how many draws had been made when the flush came: three draws and then a flush
    // record 3.
    g_counts.flushes.push_back(g_counts.draws.size());
    glFlush();
  };
}

// Restores a default table, removing every wrapper this counter installed.
CallCounter::~CallCounter() { SGES2GL() = SGES2Calls{}; }

const CallCounter::Counts& CallCounter::counts() const { return g_counts; }

void CallCounter::reset() { g_counts = Counts{}; }

}  // namespace zrtest
