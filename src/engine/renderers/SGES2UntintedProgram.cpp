/*
 * Builds, uses and tears down the program that draws the texture sample with no vertex colour.
 * build compiles both shaders, links them, deletes the shader objects and looks up the projection
 * uniform. use makes the program current on every call but uploads the projection only when it
 * differs from the last one uploaded, through the SGES2GL table so the uploads can be counted.
 * build and tearDown both mark the projection unknown, since a newly linked program's uniforms
 * hold zero.
 */
#include "SGES2UntintedProgram.h"

#include "SGES2Calls.h"
#include "SGES2Shaders.h"

const char* const SGES2UntintedProgram::vertexShaderCode = R"(precision highp float;
uniform mat4 u_mvpMatrix;
attribute vec4 a_position;
attribute mediump vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main() {
  v_texCoord = a_texCoord;
  gl_Position = u_mvpMatrix * a_position;
}
)";

const char* const SGES2UntintedProgram::fragmentShaderCode = R"(precision mediump float;
uniform lowp sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
  gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

void SGES2UntintedProgram::build() {
  const GLint vertex = SGCompileShader(GL_VERTEX_SHADER, vertexShaderCode, "untinted vertex shader creation failed",
                                       "Error compiling the untinted vertex shader");
  // Stops before compiling the fragment shader; SGCompileShader has already deleted the failed
  // one.
  if (vertex == -2) return;
  const GLint fragment = SGCompileShader(GL_FRAGMENT_SHADER, fragmentShaderCode,
                                         "untinted fragment shader creation failed",
                                         "Error compiling the untinted fragment shader");
  GLint program = -2;
  // Links only when both shaders compiled; otherwise program stays -2 and the vertex shader is
  // still deleted below.
  if (fragment != -2) program = SGLinkProgram(static_cast<GLuint>(vertex), static_cast<GLuint>(fragment));
  // The program keeps what it was linked from: the shaders go now.
  glDeleteShader(static_cast<GLuint>(vertex));
  if (fragment != -2) glDeleteShader(static_cast<GLuint>(fragment));
  if (program == -2) return;
  m_program = static_cast<GLuint>(program);
  m_projectionLoc = glGetUniformLocation(m_program, "u_mvpMatrix");
  // The new program's matrix is zero, so the next use must upload whatever projection it gets.
  m_projectionKnown = false;
  // Linking sets every uniform to zero: the sampler already reads texture unit 0.
}

void SGES2UntintedProgram::tearDown(bool deleteIt) {
  if (deleteIt && m_program != 0) glDeleteProgram(m_program);
  m_program = 0;
  m_projectionKnown = false;
}

void SGES2UntintedProgram::use(const SGMatrix4& projection) {
  glUseProgram(m_program);
  // The whole matrix is compared, all sixteen floats.
  if (m_projectionKnown && projection == m_projection) return;
  SGES2GL().uniformMatrix4fv(m_projectionLoc, 1, GL_FALSE, projection.data());
  m_projection = projection;
  m_projectionKnown = true;
}
