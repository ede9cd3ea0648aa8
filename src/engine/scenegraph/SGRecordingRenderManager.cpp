#include "SGRecordingRenderManager.h"

#include "SGScene.h"

namespace {

SGDrawRecorder g_recorder = nullptr;
void* g_recorderContext = nullptr;

}  // namespace

void SGSetDrawRecorder(SGDrawRecorder recorder, void* context) {
  g_recorder = recorder;
  g_recorderContext = context;
}

void SGRecordingRenderManager::render() {
  ++m_renderCount;
  // By index: drawing reads ports, and a read may run script code that changes the list.
  for (size_t i = 0; i < m_nodes.size(); ++i) {
    SGRenderNode* node = m_nodes[i];
    if (g_recorder) g_recorder(SGDrawRecord{this, node, SGAlphaScaleFactor}, g_recorderContext);
    if (node->isKindOf(SGSpaceClass)) static_cast<SGSpace*>(node)->render();
  }
}
