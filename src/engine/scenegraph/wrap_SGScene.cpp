// Scene functions: "new" through `scenegraph`.`scene`, the others on a scene handle.
#include "wrap_scenegraph.h"

namespace zr::scenegraph {

namespace {

using zr::lua::argIndex;

// A sound manager or asset manager argument: any full userdata whose block starts with the native pointer, as
// the managers' own modules make them; null for anything else.
void* managerAt(lua_State* L, int index) {
  if (index == 0 || lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(void*)) return nullptr;
  return *static_cast<void**>(lua_touserdata(L, index));
}

int sceneNew(lua_State* L) {
  auto* assetManager = static_cast<ZREngineAssetManager*>(managerAt(L, argIndex(L, 1)));
  auto* soundManager = static_cast<SoundManager*>(managerAt(L, argIndex(L, 2)));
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
  scene->release();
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
  if (SGScene* scene = sceneArg(L, 1)) scene->render();
  return 0;
}

int sceneRenderWithInitialState(lua_State* L) {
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
