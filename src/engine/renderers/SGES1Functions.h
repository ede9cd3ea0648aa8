// The OpenGL ES 1.1 entry points the fixed-function render manager calls. They are looked up through
// eglGetProcAddress once, since the fixed-function ones (matrix stacks, glColor4f, client arrays) are not
// exported by the ES 2.0 library the engine links. Tests may swap an entry for a counting wrapper and put it back.
#pragma once

#include <GLES/gl.h>

struct SGES1Functions {
  void (*matrixMode)(GLenum mode);
  void (*pushMatrix)();
  void (*popMatrix)();
  void (*loadIdentity)();
  void (*orthof)(GLfloat left, GLfloat right, GLfloat bottom, GLfloat top, GLfloat zNear, GLfloat zFar);
  void (*translatef)(GLfloat x, GLfloat y, GLfloat z);
  void (*rotatef)(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
  void (*color4f)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
  void (*enableClientState)(GLenum array);
  void (*disableClientState)(GLenum array);
  void (*vertexPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
  void (*texCoordPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
  void (*colorPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
  void (*drawArrays)(GLenum mode, GLint first, GLsizei count);
  void (*bindTexture)(GLenum target, GLuint texture);
  void (*enable)(GLenum capability);
  void (*disable)(GLenum capability);
  void (*clearColor)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
  void (*clear)(GLbitfield mask);
  const GLubyte* (*getString)(GLenum name);
};

// The process-wide table, filled on first use. Null when an entry point is missing (no EGL), in which case the
// manager draws nothing.
SGES1Functions* SGES1GL();
