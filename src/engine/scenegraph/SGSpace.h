// A render node that owns other nodes: it creates them by class, computes its render nodes once a frame and has
// its own render manager draw them in layer order.
#pragma once

#include <memory>
#include <vector>

#include "IRenderManager.h"
#include "SGNode.h"
#include "ZRLiveRef.h"

class ZREngineAssetManager;
class SoundManager;

class SGSpace : public SGRenderNode {
 public:
  // A top-level space: a scene's default space or one the scene creates. The managers are not owned.
  SGSpace(SoundManager* soundManager, ZREngineAssetManager* assetManager);
  // A nested space, with its parent's managers.
  explicit SGSpace(SGSpace* parent);
  ~SGSpace() override;

  // Computes every render node (clean or not) in list order; other nodes compute when something reads them.
  void compute() override;
  SGPort* portForID(SGPortID) override { return nullptr; }
  // Draws the space: renderContents() here; the replicated and wrapped forms override it, since their parent's
  // manager draws them copy by copy.
  virtual void render();
  virtual void willRender() {}
  virtual void didRender() {}

  // Creates and adds a node of exactly that class, or answers null for a class this space does not make
  // (SGNodeFactory.cpp lists them).
  SGNode* createNode(SGNodeClass nodeClass);
  // Adopts the node's creation reference; a render node also joins the drawing list.
  void addNode(SGNode* node);
  void addRenderNode(SGRenderNode* node);
  // Releases a child node; a node of another space is ignored.
  void removeNode(SGNode* node);
  void removeRenderNode(SGRenderNode* node);
  void removeAllNodes();
  // Sorts by ascending layer here and in the manager, which sorts the nested spaces in turn.
  void sortRenderNodes();
  int32_t countRenderNodes() const { return static_cast<int32_t>(m_renderNodes.size()); }
  // Draws this space's render nodes through its own manager, between willRender() and didRender(), whatever
  // render() is overridden to do.
  void renderContents();

  const std::vector<SGNode*>& childNodes() const { return m_childNodes; }
  const std::vector<SGRenderNode*>& renderNodes() const { return m_renderNodes; }
  IRenderManager& renderManager() const { return *m_renderManager; }
  // The managers, or null once the scripts have deleted them.
  SoundManager* soundManager() const { return m_soundManager.get(); }
  ZREngineAssetManager* assetManager() const { return m_assetManager.get(); }

 private:
  std::vector<SGNode*> m_childNodes;
  std::vector<SGRenderNode*> m_renderNodes;
  std::unique_ptr<IRenderManager> m_renderManager;
  ZRLiveRef<ZREngineAssetManager> m_assetManager;
  ZRLiveRef<SoundManager> m_soundManager;
};
