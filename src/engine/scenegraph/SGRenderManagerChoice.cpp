#include "SGRenderManagerChoice.h"

#include "SGRecordingRenderManager.h"
#include "SGRenderManagerES1.h"
#include "SGRendererSwitch.h"

namespace {

SGRenderManagerMaker g_maker = nullptr;

}  // namespace

void SGSetRenderManagerMaker(SGRenderManagerMaker maker) { g_maker = maker; }

std::unique_ptr<IRenderManager> SGCreateRenderManager() {
  if (g_maker) return g_maker();
  // The OpenGL ES 2.0 manager takes the first place when it exists; until then that one records.
  if (ZRShouldUseGLES2) return std::make_unique<SGRecordingRenderManager>(SGRendererFlavour::ES2);
  return std::make_unique<SGRenderManagerES1>();
}
