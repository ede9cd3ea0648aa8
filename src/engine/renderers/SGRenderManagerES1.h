// The fixed-function OpenGL ES 1.1 render manager: draws a space's render nodes in list order with the matrix
// stacks, glColor4f and client-side arrays. It serves the scenes and spaces built while ZRShouldUseGLES2 is
// false, and draws only in an OpenGL ES 1.x context (SGES1Context.h).
#pragma once

#include <vector>

#include "IRenderManager.h"
#include "SGES1Functions.h"

class SGRenderNode;
class SGSpace;

class SGRenderManagerES1 : public IRenderManager {
 public:
  void registerNode(SGRenderNode* node) override { m_nodes.push_back(node); }
  void unregisterNode(SGRenderNode* node) override;
  void unregisterAllNodes() override { m_nodes.clear(); }
  void sortNodes() override;
  void render() override;
  void clearCachedState() override {}

  const std::vector<SGRenderNode*>& nodes() const { return m_nodes; }

 private:
  void drawNodes(SGES1Functions& gl);

  std::vector<SGRenderNode*> m_nodes;
};
