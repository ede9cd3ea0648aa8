// The ES 2.0 render manager's second program, for runs of quads whose every vertex is opaque white: it draws the
// texture sample alone. Multiplying by white changes no pixel, but a software rasterizer spends a good share of each
// pixel interpolating the colour and multiplying by it (Mesa's llvmpipe: about a tenth of a frame of 1,000
// sprites). Its vertices are already in the orthographic space's coordinates, so the projection is its one matrix.
#pragma once

#include <GLES2/gl2.h>

#include "SGMatrix4.h"

class SGES2UntintedProgram {
 public:
  static const char* const vertexShaderCode;
  static const char* const fragmentShaderCode;

  // Builds the program in the current context (sampling texture unit 0); exists() stays false when GL refuses any
  // part.
  void build();
  // Deletes the program when `deleteIt` (its context is the current one), else forgets it.
  void tearDown(bool deleteIt);
  bool exists() const { return m_program != 0; }
  GLuint program() const { return m_program; }

  // Makes the program current and gives it `projection` unless that is what it holds already.
  void use(const SGMatrix4& projection);

 private:
  GLuint m_program = 0;
  GLint m_projectionLoc = -1;
  SGMatrix4 m_projection{};
  bool m_projectionKnown = false;
};
