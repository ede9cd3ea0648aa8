// Fixed-function drawing of a texture's content (OpenGL ES 1.1 contexts).
#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include "Texture2D.h"

namespace {

// The ES 1.1 array pointers are not in the ES 2.0 library this one links; EGL hands out every entry point.
using ArrayPointerCall = void (*)(GLint size, GLenum type, GLsizei stride, const void* pointer);

struct FixedFunctionCalls {
  ArrayPointerCall vertexPointer = reinterpret_cast<ArrayPointerCall>(eglGetProcAddress("glVertexPointer"));
  ArrayPointerCall texCoordPointer = reinterpret_cast<ArrayPointerCall>(eglGetProcAddress("glTexCoordPointer"));
};

const FixedFunctionCalls& fixedFunctionCalls() {
  static const FixedFunctionCalls calls;
  return calls;
}

}  // namespace

void Texture2D::drawQuad(const float vertices[8]) const {
  const FixedFunctionCalls& calls = fixedFunctionCalls();
  if (!calls.vertexPointer || !calls.texCoordPointer) return;
  // Bottom-left, bottom-right, top-left, top-right; texture row 0 is the bottom of the content.
  const GLfloat coordinates[] = {0.0f, 0.0f, m_maxS, 0.0f, 0.0f, m_maxT, m_maxS, m_maxT};
  glBindTexture(GL_TEXTURE_2D, m_name);
  calls.vertexPointer(2, GL_FLOAT, 0, vertices);
  calls.texCoordPointer(2, GL_FLOAT, 0, coordinates);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void Texture2D::drawAtPoint(float x, float y) const {
  float halfWidth = static_cast<float>(m_contentSize.width) * 0.5f;
  float halfHeight = static_cast<float>(m_contentSize.height) * 0.5f;
  drawInRect(x - halfWidth, y - halfHeight, halfWidth * 2.0f, halfHeight * 2.0f);
}

void Texture2D::drawInRect(float x, float y, float width, float height) const {
  const float vertices[] = {x, y, x + width, y, x, y + height, x + width, y + height};
  drawQuad(vertices);
}

void Texture2D::drawCenteredAtHV(float h, float v) const { drawInRect(-h, -v, 2.0f * h, 2.0f * v); }
