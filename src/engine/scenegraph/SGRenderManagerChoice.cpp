/*
 * Picks each new scene's or space's render manager: an installed maker wins; otherwise
 * ZRShouldUseGLES2 is read on every call and picks ES2 or ES1.
 */
#include "SGRenderManagerChoice.h"

#include "SGRecordingRenderManager.h"
#include "SGRenderManagerES1.h"
#include "SGRenderManagerES2.h"
#include "SGRendererSwitch.h"

namespace {

SGRenderManagerMaker g_maker = nullptr;

}  // namespace

void SGSetRenderManagerMaker(SGRenderManagerMaker maker) { g_maker = maker; }

std::unique_ptr<IRenderManager> SGCreateRenderManager() {
  if (g_maker) return g_maker();
  if (ZRShouldUseGLES2) return std::make_unique<SGRenderManagerES2>();
  return std::make_unique<SGRenderManagerES1>();
}
