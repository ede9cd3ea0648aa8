#include "SGListRenderManager.h"

#include <algorithm>

#include "SGSpace.h"

void SGListRenderManager::unregisterNode(SGRenderNode* node) {
  // Only the first occurrence is removed, so a node registered twice keeps one entry.
  auto found = std::find(m_nodes.begin(), m_nodes.end(), node);
  if (found != m_nodes.end()) m_nodes.erase(found);
}

void SGListRenderManager::sortNodes() {
  std::sort(m_nodes.begin(), m_nodes.end(), SGRenderNode::compare);
  // Spaces are sorted after the outer list, so every nested list gets sorted too.
  for (SGRenderNode* node : m_nodes)
    if (node->isKindOf(SGSpaceClass)) static_cast<SGSpace*>(node)->sortRenderNodes();
}
