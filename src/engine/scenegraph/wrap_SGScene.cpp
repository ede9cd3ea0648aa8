// Scene functions: "new" through `scenegraph`.`scene`, the others on a scene handle.
#include "ZRManagerModules.h"
#include "wrap_scenegraph.h"

namespace zr::scenegraph {

namespace {

using zr::lua::argIndex;

// Deleting a scene frees at least this many nodes when it tears down a level.
constexpr size_t kLevelNodes = 1000;

// A level torn down leaves its handles to the collector (its port tables follow as the next level's nodes take their
// slots), and the next level's are made in one burst. Collected at once, the heap holds no garbage while the burst
// is made and the next cycle starts a heap's size later, so the burst is not made into the gaps an incremental cycle
// frees meanwhile, and the frames that then set every node walk its port tables in order. Measured on frames setting
// 10,000 sprites built after larger scenes were deleted: without it, 8 runs in 18 took over 1 ms for the sets (up to
// 2.1 ms), with it 3 (up to 1.4 ms). A collector the scripts stopped stays stopped.
void collectAfterLevel(lua_State* L, size_t aliveBefore) {
  if (SGLiveNodeCount() + kLevelNodes <= aliveBefore && lua_gc(L, LUA_GCISRUNNING, 0)) lua_gc(L, LUA_GCCOLLECT, 0);
}

int sceneNew(lua_State* L) {
  // Only the managers' own userdata count; anything else (another module's userdata included) is no manager.
  ZREngineAssetManager* assetManager = ZRAssetManagerFromLua(L, argIndex(L, 1));
  SoundManager* soundManager = ZRSoundManagerFromLua(L, argIndex(L, 2));
  // The handle first, so that a failed allocation leaves no scene behind.
  SGScene** slot = zr::lua::pushObject<SGScene>(L, nullptr, kSceneMT);
  *slot = new SGScene(soundManager, assetManager);
  return 1;
}

int sceneDelete(lua_State* L) {
  auto** slot = static_cast<SGScene**>(zr::lua::toUserdata(L, argIndex(L, 1), kSceneMT));
  if (!slot || !*slot) return 0;
  SGScene* scene = *slot;
  *slot = nullptr;
  const size_t alive = SGLiveNodeCount();
  scene->release();
  collectAfterLevel(L, alive);
  return 0;
}

int sceneDefaultSpace(lua_State* L) {
  SGScene* scene = sceneArg(L, 1);
  pushNode(L, scene ? &scene->defaultSpace() : nullptr);
  return 1;
}

int sceneCreateSpace(lua_State* L) {
  SGScene* scene = sceneArg(L, 2);
  pushNode(L, scene ? scene->createSpace(int32At(L, argIndex(L, 1))) : nullptr);
  return 1;
}

int sceneRemoveSpace(lua_State* L) {
  SGScene* scene = sceneArg(L, 2);
  SGSpace* space = spaceAt(L, argIndex(L, 1));
  if (scene && space) scene->removeSpace(space);
  return 0;
}

int sceneRender(lua_State* L) {
  settleCompiledCode(L);
  if (SGScene* scene = sceneArg(L, 1)) scene->render();
  return 0;
}

int sceneRenderWithInitialState(lua_State* L) {
  settleCompiledCode(L);
  if (SGScene* scene = sceneArg(L, 2)) scene->renderWithInitialState(sceneArg(L, 1));
  return 0;
}

}  // namespace

const luaL_Reg kSceneFunctions[] = {
    {"new", sceneNew},
    {"delete", sceneDelete},
    {"defaultSpace", sceneDefaultSpace},
    {"createSpace", sceneCreateSpace},
    {"removeSpace", sceneRemoveSpace},
    {"render", sceneRender},
    {"renderWithInitialState", sceneRenderWithInitialState},
    {nullptr, nullptr},
};

}  // namespace zr::scenegraph
