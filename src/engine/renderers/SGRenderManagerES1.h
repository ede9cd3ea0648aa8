// The fixed-function OpenGL ES 1.1 render manager: draws a space's render nodes in list order with the matrix
// stacks, glColor4f and client-side arrays. It serves the scenes and spaces built while ZRShouldUseGLES2 is
// false, and draws only in an OpenGL ES 1.x context (SGES1Context.h).
#pragma once

#include "SGES1Functions.h"
#include "SGListRenderManager.h"

class SGRenderManagerES1 : public SGListRenderManager {
 public:
  // Draws the list in order, each node by its first class bit among clear, orthographic space, particle system,
  // replicator, sprite, wrap space and any other space; a node with none of them draws nothing.
  void render() override;
  // Nothing is cached between frames but the colour, which every outermost render forgets.
  void clearCachedState() override {}

 private:
  void drawNodes(SGES1Functions& gl);
};
