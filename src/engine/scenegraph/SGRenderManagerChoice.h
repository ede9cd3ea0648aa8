// The render manager a new scene or space takes, chosen by ZRShouldUseGLES2 at that moment.
#pragma once

#include <memory>

#include "IRenderManager.h"

std::unique_ptr<IRenderManager> SGCreateRenderManager();

// Makes every later scene and space take the maker's manager instead, so the scene graph can be checked without
// GL (its tests install the recording manager); null goes back to the choice by ZRShouldUseGLES2.
using SGRenderManagerMaker = std::unique_ptr<IRenderManager> (*)();
void SGSetRenderManagerMaker(SGRenderManagerMaker maker);
