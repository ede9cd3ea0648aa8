#include "SGRenderManagerChoice.h"

#include "SGRecordingRenderManager.h"
#include "SGRenderManagerES2.h"
#include "SGRendererSwitch.h"

std::unique_ptr<IRenderManager> SGCreateRenderManager() {
  // The OpenGL ES 1.1 and 2.0 managers take these two places when they exist; until then both record.
  if (ZRShouldUseGLES2) return std::make_unique<SGRenderManagerES2>();
  return std::make_unique<SGRecordingRenderManager>(SGRendererFlavour::ES1);
}
