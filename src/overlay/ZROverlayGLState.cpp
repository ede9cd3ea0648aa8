/*
 * Reads the GL state that overlay drawing touches into a SavedGLState, and later writes it back
 * with restore(). The constructor must run before the overlay changes anything, and restore()
 * after its last draw call. Only unit 0's texture binding and the one vertex attribute given at
 * construction are kept.
 */
#include "ZROverlayGLState.h"

namespace zroverlay {

namespace {

// GLboolean from glIsEnabled maps straight to glEnable or glDisable.
void setEnabled(GLenum capability, GLboolean enabled) {
  if (enabled) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

}  // namespace

SavedGLState::SavedGLState(GLuint attribute) : m_attribute(attribute) {
  glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture);
  // Unit 0 is selected before its binding is read, so m_texture is unit 0's texture whichever unit
  // the game left active. Unit 0 stays active until restore().
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_arrayBuffer);
  // Only this one attribute's array state and current value are read; other attributes are neither
  // saved nor restored.
  glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &m_attribEnabled);
  glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_SIZE, &m_attribSize);
  glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_TYPE, &m_attribType);
  glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &m_attribNormalized);
  glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &m_attribStride);
  glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &m_attribBuffer);
  glGetVertexAttribPointerv(attribute, GL_VERTEX_ATTRIB_ARRAY_POINTER, &m_attribPointer);
  glGetVertexAttribfv(attribute, GL_CURRENT_VERTEX_ATTRIB, m_attribValue);
  m_blend = glIsEnabled(GL_BLEND);
  glGetIntegerv(GL_BLEND_SRC_RGB, &m_blendSrcRGB);
  glGetIntegerv(GL_BLEND_DST_RGB, &m_blendDstRGB);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &m_blendSrcAlpha);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &m_blendDstAlpha);
  glGetIntegerv(GL_BLEND_EQUATION_RGB, &m_blendEquationRGB);
  glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &m_blendEquationAlpha);
  glGetIntegerv(GL_VIEWPORT, m_viewport);
  m_scissor = glIsEnabled(GL_SCISSOR_TEST);
  m_depth = glIsEnabled(GL_DEPTH_TEST);
  m_stencil = glIsEnabled(GL_STENCIL_TEST);
  m_cull = glIsEnabled(GL_CULL_FACE);
}

void SavedGLState::restore() const {
  glUseProgram(static_cast<GLuint>(m_program));
  glActiveTexture(GL_TEXTURE0);
  // Unit 0's texture is bound while unit 0 is active, and only then is the saved active unit
  // selected again. The other order would put the texture on the wrong unit.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  glActiveTexture(static_cast<GLenum>(m_activeTexture));
  // The attribute's layout is set with its own buffer bound, then the array buffer binding is put back.
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_attribBuffer));
  // glVertexAttribPointer records whatever array buffer is bound at that moment. With buffer 0 the
  // saved pointer is a client memory address, not an offset.
  glVertexAttribPointer(m_attribute, m_attribSize, static_cast<GLenum>(m_attribType),
                        static_cast<GLboolean>(m_attribNormalized), m_attribStride, m_attribPointer);
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_arrayBuffer));
  if (m_attribEnabled) {
    glEnableVertexAttribArray(m_attribute);
  } else {
    glDisableVertexAttribArray(m_attribute);
  }
  // The current value is what the attribute reads while its array is disabled.
  glVertexAttrib4fv(m_attribute, m_attribValue);
  setEnabled(GL_BLEND, m_blend);
  // Source and destination factors, and the two equations, are restored for RGB and alpha
  // separately. A game that set them with glBlendFunc gets the same value back in both.
  glBlendFuncSeparate(static_cast<GLenum>(m_blendSrcRGB), static_cast<GLenum>(m_blendDstRGB),
                      static_cast<GLenum>(m_blendSrcAlpha), static_cast<GLenum>(m_blendDstAlpha));
  glBlendEquationSeparate(static_cast<GLenum>(m_blendEquationRGB), static_cast<GLenum>(m_blendEquationAlpha));
  glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
  setEnabled(GL_SCISSOR_TEST, m_scissor);
  setEnabled(GL_DEPTH_TEST, m_depth);
  setEnabled(GL_STENCIL_TEST, m_stencil);
  setEnabled(GL_CULL_FACE, m_cull);
}

}  // namespace zroverlay
