// The OpenGL ES 2.0 state the overlay changes while it draws, saved before and put back after, so the game's
// renderer (which trusts caches of the state it last set) draws its next frame exactly as before.
#pragma once

#include <GLES2/gl2.h>

namespace zroverlay {

class SavedGLState {
 public:
  // Reads the state of everything the overlay touches: the program, the active texture unit and unit 0's 2D
  // texture, the array buffer binding, vertex attribute `attribute` (array flag, layout, buffer, pointer and
  // current value), blending (flag, factors, equations), the viewport and the scissor, depth, stencil and cull
  // face flags. The overlay never binds an element array buffer, so that binding is left alone.
  explicit SavedGLState(GLuint attribute);
  // Puts it all back.
  void restore() const;

 private:
  GLuint m_attribute;
  GLint m_program = 0;
  GLint m_activeTexture = GL_TEXTURE0;
  GLint m_texture = 0;
  GLint m_arrayBuffer = 0;
  GLint m_attribEnabled = 0;
  GLint m_attribSize = 4;
  GLint m_attribType = GL_FLOAT;
  GLint m_attribNormalized = 0;
  GLint m_attribStride = 0;
  GLint m_attribBuffer = 0;
  void* m_attribPointer = nullptr;
  GLfloat m_attribValue[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  GLboolean m_blend = GL_FALSE;
  GLint m_blendSrcRGB = GL_ONE;
  GLint m_blendDstRGB = GL_ZERO;
  GLint m_blendSrcAlpha = GL_ONE;
  GLint m_blendDstAlpha = GL_ZERO;
  GLint m_blendEquationRGB = GL_FUNC_ADD;
  GLint m_blendEquationAlpha = GL_FUNC_ADD;
  GLint m_viewport[4] = {0, 0, 0, 0};
  GLboolean m_scissor = GL_FALSE;
  GLboolean m_depth = GL_FALSE;
  GLboolean m_stencil = GL_FALSE;
  GLboolean m_cull = GL_FALSE;
};

}  // namespace zroverlay
