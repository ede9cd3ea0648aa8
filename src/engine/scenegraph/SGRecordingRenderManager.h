// A render manager that draws nothing and records what it is asked to draw, so scenes work and can be checked
// without GL: the scene graph's tests make every scene and space take it (SGSetRenderManagerMaker).
#pragma once

#include <vector>

#include "IRenderManager.h"

// The renderer a manager stands for, as ZRShouldUseGLES2 chose it.
enum class SGRendererFlavour { ES1, ES2 };

class SGRecordingRenderManager : public IRenderManager {
 public:
  explicit SGRecordingRenderManager(SGRendererFlavour flavour) : m_flavour(flavour) {}

  void registerNode(SGRenderNode* node) override { m_nodes.push_back(node); }
  void unregisterNode(SGRenderNode* node) override;
  void unregisterAllNodes() override { m_nodes.clear(); }
  void sortNodes() override;
  // Records each listed node in order, and has each space among them render itself.
  void render() override;
  void clearCachedState() override {}

  SGRendererFlavour flavour() const { return m_flavour; }
  const std::vector<SGRenderNode*>& nodes() const { return m_nodes; }
  int renderCount() const { return m_renderCount; }

 private:
  SGRendererFlavour m_flavour;
  std::vector<SGRenderNode*> m_nodes;
  int m_renderCount = 0;
};

// One node drawn by a recording manager, with the alpha scale in force (SGAlphaScaleFactor).
struct SGDrawRecord {
  const SGRecordingRenderManager* manager;
  const SGRenderNode* node;
  float alphaScale;
};

// Receives every draw of every recording manager, in order, while installed; null (the default) stops it.
using SGDrawRecorder = void (*)(const SGDrawRecord& record, void* context);
void SGSetDrawRecorder(SGDrawRecorder recorder, void* context);
