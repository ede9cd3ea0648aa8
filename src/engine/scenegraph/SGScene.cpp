/*
 * Owns a scene's default space, the spaces it creates and one render manager holding them all.
 * render() computes every space, then draws. renderWithInitialState() draws another scene
 * underneath at half alpha between this scene's draws. Hold keeps an object retained across calls
 * that may run script code.
 */
#include "SGScene.h"

#include <algorithm>
#include <optional>

#include "SGOrtho2DSpace.h"
#include "SGRenderManagerChoice.h"
#include "SoundManager.h"
#include "ZREngineAssetManager.h"

// draw() sets this before each manager render, and it keeps the last value afterwards.
float SGAlphaScaleFactor = 1.0f;

namespace {

// Holds an object for the length of a scope: a computation may run script code that deletes or removes it.
class Hold {
 public:
  explicit Hold(SGObject* object) : m_object(object) { m_object->retain(); }
  ~Hold() { m_object->release(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  SGObject* m_object;
};

}  // namespace

SGScene::SGScene(SoundManager* soundManager, ZREngineAssetManager* assetManager)
    : m_defaultSpace(soundManager, assetManager),
      m_renderManager(SGCreateRenderManager()),
      m_soundManager(ZRLiveRefTo(soundManager)),
      m_assetManager(ZRLiveRefTo(assetManager)) {
  // Registered first, so the default space is drawn before any created space.
  m_renderManager->registerNode(&m_defaultSpace);
}

SGScene::~SGScene() {
  std::vector<SGSpace*> spaces;
  // Swapped out before any release, so code that a release sets off finds this scene with no
  // spaces.
  spaces.swap(m_spaces);
  for (SGSpace* space : spaces) space->release();
  m_renderManager->unregisterAllNodes();
}

SGSpace* SGScene::createSpace(SGNodeClass nodeClass) {
  SoundManager* soundManager = m_soundManager.get();
  ZREngineAssetManager* assetManager = m_assetManager.get();
  SGSpace* space = nodeClass == SGOrtho2DSpaceClass ? new SGOrtho2DSpace(soundManager, assetManager)
                                                    : new SGSpace(soundManager, assetManager);
  m_spaces.push_back(space);
  m_renderManager->registerNode(space);
  return space;
}

void SGScene::removeSpace(SGSpace* space) {
  auto found = std::find(m_spaces.begin(), m_spaces.end(), space);
  if (found == m_spaces.end()) return;
  m_renderManager->unregisterNode(space);
  m_spaces.erase(found);
  space->release();
}

void SGScene::computeSpace(size_t index) {
  // Guards an index that earlier script code may have pushed past a shrunken list.
  if (index >= m_spaces.size()) return;
  SGSpace* space = m_spaces[index];
  Hold hold(space);
  space->compute();
}

void SGScene::draw(float alphaScale) {
  SGAlphaScaleFactor = alphaScale;
  m_renderManager->render();
}

void SGScene::render() {
  Hold scene(this);
  m_defaultSpace.compute();
  // By index, with the size read again each time, because computing a space may remove spaces.
  for (size_t i = 0; i < m_spaces.size(); ++i) computeSpace(i);
  m_renderManager->render();
}

void SGScene::renderWithInitialState(SGScene* initialScene) {
  Hold scene(this);
  std::optional<Hold> initial;
  if (initialScene) initial.emplace(initialScene);
  // A full frame first; the loop then draws this scene once more per created space, so 3 spaces
  // mean 4 draws.
  render();
  for (size_t i = 0; i < m_spaces.size(); ++i) {
    if (initialScene && i < initialScene->m_spaces.size()) {
      initialScene->computeSpace(i);
      initialScene->draw(0.5f);
    }
    computeSpace(i);
    draw(1.0f);
  }
}
