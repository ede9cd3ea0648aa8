/*
 * A space keeps its children in one list and its render nodes in a second list. That second list
 * is mirrored by registrations in the space's own render manager. Adding or removing a render node
 * updates the list and the manager together, and removing a child releases it. compute() drives
 * each render node's computation. renderContents() wraps the manager's drawing in the willRender
 * and didRender hooks.
 */
#include "SGSpace.h"

#include <algorithm>

#include "SGRenderManagerChoice.h"
#include "SoundManager.h"
#include "ZREngineAssetManager.h"

SGSpace::SGSpace(SoundManager* soundManager, ZREngineAssetManager* assetManager)
    : m_renderManager(SGCreateRenderManager()),
      m_assetManager(ZRLiveRefTo(assetManager)),
      m_soundManager(ZRLiveRefTo(soundManager)) {
  addClassBits(SGSpaceClass);
}

// Delegates, so a nested space takes its parent's managers as they are now, which is null for any
// the scripts already deleted.
SGSpace::SGSpace(SGSpace* parent) : SGSpace(parent->soundManager(), parent->assetManager()) {}

SGSpace::~SGSpace() { removeAllNodes(); }

void SGSpace::compute() {
  setDirty(false);
  // By index, holding each node while it computes: a computation may run script code that removes nodes.
  for (size_t i = 0; i < m_renderNodes.size(); ++i) {
    SGRenderNode* node = m_renderNodes[i];
    // Retained for the call: if script code removes the node, it stays alive until its compute
    // returns.
    node->retain();
    node->compute();
    node->release();
  }
}

void SGSpace::render() { renderContents(); }

void SGSpace::renderContents() {
  willRender();
  m_renderManager->render();
  didRender();
}

void SGSpace::addNode(SGNode* node) {
  m_childNodes.push_back(node);
  if (node->isKindOf(SGRenderNodeClass)) addRenderNode(static_cast<SGRenderNode*>(node));
}

void SGSpace::addRenderNode(SGRenderNode* node) {
  m_renderNodes.push_back(node);
  m_renderManager->registerNode(node);
}

void SGSpace::removeNode(SGNode* node) {
  auto found = std::find(m_childNodes.begin(), m_childNodes.end(), node);
  if (found == m_childNodes.end()) return;
  // Unregistered from drawing before the release, so the manager never keeps a node this space has
  // let go.
  if (node->isKindOf(SGRenderNodeClass)) removeRenderNode(static_cast<SGRenderNode*>(node));
  m_childNodes.erase(found);
  node->release();
}

void SGSpace::removeRenderNode(SGRenderNode* node) {
  auto found = std::find(m_renderNodes.begin(), m_renderNodes.end(), node);
  if (found == m_renderNodes.end()) return;
  m_renderNodes.erase(found);
  m_renderManager->unregisterNode(node);
}

void SGSpace::removeAllNodes() {
  // The lists are emptied before any node goes, so nothing a release sets off finds a node half destroyed here.
  std::vector<SGNode*> children;
  children.swap(m_childNodes);
  m_renderNodes.clear();
  m_renderManager->unregisterAllNodes();
  for (SGNode* child : children) child->release();
}

void SGSpace::sortRenderNodes() {
  std::sort(m_renderNodes.begin(), m_renderNodes.end(), SGRenderNode::compare);
  m_renderManager->sortNodes();
}
