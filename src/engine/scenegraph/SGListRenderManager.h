// The drawing list of a render manager that keeps its nodes in one plain list: registration order until sorted
// by layer. The managers deriving from it say how the list is drawn.
#pragma once

#include <vector>

#include "IRenderManager.h"

class SGListRenderManager : public IRenderManager {
 public:
  void registerNode(SGRenderNode* node) override { m_nodes.push_back(node); }
  void unregisterNode(SGRenderNode* node) override;
  void unregisterAllNodes() override { m_nodes.clear(); }
  void sortNodes() override;

  const std::vector<SGRenderNode*>& nodes() const { return m_nodes; }

 protected:
  std::vector<SGRenderNode*> m_nodes;
};
