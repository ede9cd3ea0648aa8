// The render manager a new scene or space takes, chosen by ZRShouldUseGLES2 at that moment.
#pragma once

#include <memory>

#include "IRenderManager.h"

std::unique_ptr<IRenderManager> SGCreateRenderManager();
