// A render manager that draws nothing and records what it is asked to draw, so scenes work and can be checked
// without GL: the scene graph's tests make every scene and space take it (SGSetRenderManagerMaker).
#pragma once

#include <vector>

#include "SGListRenderManager.h"

// The renderer a manager stands for, as ZRShouldUseGLES2 chose it.
enum class SGRendererFlavour { ES1, ES2 };

class SGRecordingRenderManager : public SGListRenderManager {
 public:
  explicit SGRecordingRenderManager(SGRendererFlavour flavour) : m_flavour(flavour) {}

  // Records each listed node in order, and has each space among them render itself.
  void render() override;
  void clearCachedState() override {}

  SGRendererFlavour flavour() const { return m_flavour; }
  int renderCount() const { return m_renderCount; }

 private:
  SGRendererFlavour m_flavour;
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
