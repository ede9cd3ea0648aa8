// Functions on node handles: every node, render nodes (and spaces), and spaces.
#include <cstdio>

#include "ZRLuaCall.h"
#include "ZRScriptInterface.h"
#include "wrap_scenegraph.h"

namespace zr::scenegraph {

namespace {

using zr::lua::argIndex;

int nodeCompute(lua_State* L) {
  // A handle whose node is gone, or an argument that is no node handle, does nothing.
  if (SGNode* node = nodeAt(L, argIndex(L, 1))) node->compute();
  return 0;
}

int renderNodeGetLayer(lua_State* L) {
  SGRenderNode* node = renderNodeAt(L, argIndex(L, 1));
  // Returns no value at all, rather than nil, when the handle names no live render node.
  if (!node) return 0;
  lua_pushinteger(L, node->layer());
  return 1;
}

int renderNodeSetLayer(lua_State* L) {
  // argIndex counts back from the last argument. So the layer is the last argument and the render
  // node is the one before it.
  if (SGRenderNode* node = renderNodeAt(L, argIndex(L, 2))) node->setLayer(int32At(L, argIndex(L, 1)));
  return 0;
}

int spaceCreateNode(lua_State* L) {
  SGSpace* space = spaceAt(L, argIndex(L, 2));
  // Pushes nil when the handle is no live space or when createNode gives null, so one value is
  // always returned.
  pushNode(L, space ? space->createNode(int32At(L, argIndex(L, 1))) : nullptr);
  return 1;
}

int spaceRemoveNode(lua_State* L) {
  int node = argIndex(L, 1);
  // Index 0 means the argument is missing. That, or any value that is not userdata, is reported
  // and nothing is removed.
  if (node == 0 || !lua_isuserdata(L, node)) {
    fputs("Attempt to remove nil node\n", stdout);
    // Unprotected, whatever the global holds: a missing or failing logtrace raises in the calling script.
    lua_getglobal(L, zr::script::logtrace);
    ZRCallUnprotected(L, 0, 0);
    return 0;
  }
  SGSpace* space = spaceAt(L, argIndex(L, 2));
  SGNode* child = nodeAt(L, node);
  // A node that is gone, or a handle that is no space, is ignored silently, unlike a missing
  // argument above.
  if (space && child) space->removeNode(child);
  return 0;
}

int spaceSortRenderNodes(lua_State* L) {
  if (SGSpace* space = spaceAt(L, argIndex(L, 1))) space->sortRenderNodes();
  return 0;
}

int spaceCountRenderNodes(lua_State* L) {
  SGSpace* space = spaceAt(L, argIndex(L, 1));
  if (!space) return 0;
  lua_pushinteger(L, space->countRenderNodes());
  return 1;
}

}  // namespace

const luaL_Reg kNodeFunctions[] = {
    {"compute", nodeCompute},
    {nullptr, nullptr},
};

const luaL_Reg kRenderNodeFunctions[] = {
    {"getLayer", renderNodeGetLayer},
    {"setLayer", renderNodeSetLayer},
    {nullptr, nullptr},
};

const luaL_Reg kSpaceFunctions[] = {
    {"createNode", spaceCreateNode},
    {"removeNode", spaceRemoveNode},
    {"sortRenderNodes", spaceSortRenderNodes},
    {"countRenderNodes", spaceCountRenderNodes},
    {nullptr, nullptr},
};

}  // namespace zr::scenegraph
