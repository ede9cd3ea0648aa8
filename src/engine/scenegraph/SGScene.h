// The top object the scripts render: a default space, the spaces made with createSpace, and a render manager
// that draws them all in registration order.
#pragma once

#include <memory>
#include <vector>

#include "IRenderManager.h"
#include "SGNodeClass.h"
#include "SGObject.h"
#include "SGSpace.h"

// The alpha scale while a scene is drawn over another (0.5 for the scene underneath, 1.0 otherwise).
extern float SGAlphaScaleFactor;

class SGScene : public SGObject {
 public:
  // The managers are not owned; every space of the scene is given them.
  SGScene(SoundManager* soundManager, ZREngineAssetManager* assetManager);
  ~SGScene() override;

  SGSpace& defaultSpace() { return m_defaultSpace; }
  const SGSpace& defaultSpace() const { return m_defaultSpace; }
  // An orthographic space for SGOrtho2DSpaceClass, a plain space for any other value.
  SGSpace* createSpace(SGNodeClass nodeClass);
  // Releases a space this scene created; the default space and other scenes' spaces are ignored.
  void removeSpace(SGSpace* space);
  // Computes the default space, then each created space, then draws.
  void render();
  // Draws this scene, then for each of its created spaces i: the initial scene's space i computed and the
  // initial scene drawn (at half alpha), then this scene's space i computed and this scene drawn. An initial
  // scene with fewer spaces (or none) is skipped for the indices it lacks.
  void renderWithInitialState(SGScene* initialScene);

  const std::vector<SGSpace*>& spaces() const { return m_spaces; }
  IRenderManager& renderManager() const { return *m_renderManager; }

 private:
  void computeSpace(size_t index);
  void draw(float alphaScale);

  // Declared in this order so that the manager goes before the default space.
  SGSpace m_defaultSpace;
  std::unique_ptr<IRenderManager> m_renderManager;
  std::vector<SGSpace*> m_spaces;
  // Null once the scripts have deleted them: spaces created then get no manager.
  ZRLiveRef<SoundManager> m_soundManager;
  ZRLiveRef<ZREngineAssetManager> m_assetManager;
};
