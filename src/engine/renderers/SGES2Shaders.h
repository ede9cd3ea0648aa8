// Compiling and linking the ES 2.0 render manager's shader programs.
#pragma once

#include <GLES2/gl2.h>

// A compiled shader, or -2 (after writing `creationFailed`, or `compileFailed` with the info log, to standard error)
// when it cannot be made.
GLint SGCompileShader(GLenum type, const char* source, const char* creationFailed, const char* compileFailed);

// A program of the two shaders with the manager's attribute locations bound, linked; -2 (after writing why to
// standard error) when it cannot be made.
GLint SGLinkProgram(GLuint vertexShader, GLuint fragmentShader);
