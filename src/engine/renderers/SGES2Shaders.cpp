/*
 * Compiles shaders and links programs with the ES 2.0 manager's attribute locations, writing GL's
 * info log to standard error when either fails. Both return -2 on any failure, having deleted
 * whatever object they made, and otherwise the GL name as a GLint. reportLog reads the log's
 * length first, then the log itself.
 */
#include "SGES2Shaders.h"

#include <cstdio>
#include <string>

#include "SGES2QuadBatch.h"

namespace {

// Writes the object's info log, when it has one, after `prefix`.
void reportLog(GLuint object, bool isProgram, const char* prefix) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The length counts the terminating null, so 1 means an empty log.
  if (length <= 1) return;
  std::string log(static_cast<size_t>(length), '\0');
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  fprintf(stderr, "%s: %s\n", prefix, log.c_str());
}

}  // namespace

GLint SGCompileShader(GLenum type, const char* source, const char* creationFailed, const char* compileFailed) {
  GLuint shader = glCreateShader(type);
  if (shader == 0) {
    fprintf(stderr, "%s\n", creationFailed);
    return -2;
  }
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    reportLog(shader, false, compileFailed);
    // The failed shader is deleted here, so the caller has nothing to free on -2.
    glDeleteShader(shader);
    return -2;
  }
  return static_cast<GLint>(shader);
}

GLint SGLinkProgram(GLuint vertexShader, GLuint fragmentShader) {
  GLuint program = glCreateProgram();
  if (program == 0) {
    fprintf(stderr, "program creation failed\n");
    return -2;
  }
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragmentShader);
  // These bindings take effect at link time, and they give the three locations the quad batch
  // points its vertex arrays at.
  glBindAttribLocation(program, SGES2Position, "a_position");
  glBindAttribLocation(program, SGES2TexCoord, "a_texCoord");
  glBindAttribLocation(program, SGES2Color, "a_color");
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    reportLog(program, true, "Error linking program");
    glDeleteProgram(program);
    return -2;
  }
  return static_cast<GLint>(program);
}
