// Attribute nodes: made by the scripts, held by their handles, set directly.
#include <memory>

#include "wrap_scenegraph.h"

namespace zr::scenegraph {

namespace {

using zr::lua::argIndex;
using zr::lua::positionIndex;

int attributeNodeNew(lua_State* L) {
  auto type = static_cast<SGPortValueType>(int32At(L, argIndex(L, 1)));
  // The creation reference goes when this scope ends, however it ends; the handle takes its own.
  std::unique_ptr<SGAttributeNode, ReleaseObject> node(new SGAttributeNode(type));
  pushNode(L, node.get());
  return 1;
}

int attributeNodeSetValue(lua_State* L) {
  SGAttributeNode* node = attributeNodeAt(L, positionIndex(L, 1));
  SGPort* port = node ? node->port() : nullptr;
  if (!port) return 0;
  // Unlike a port's setValue, a table is no connection here: it converts like any other value.
  storeScriptValue(L, port, positionIndex(L, 2), zr::lua::toBoolean(L, positionIndex(L, 3)),
                   "AttributeNode:setValue unhandled type\n");
  return 0;
}

int attributeNodeCollect(lua_State* L) {
  auto* handle = static_cast<NodeHandle*>(zr::lua::toUserdata(L, argIndex(L, 1), kAttributeNodeMT));
  if (!handle) return 0;
  SGNode* node = SGLiveNode(handle->node, handle->serial);
  // Cleared first, so that a second call (the finaliser can be called by name) releases nothing more.
  handle->node = nullptr;
  if (node) node->release();
  return 0;
}

}  // namespace

const luaL_Reg kAttributeNodeFunctions[] = {
    {"new", attributeNodeNew},
    {"setValue", attributeNodeSetValue},
    {"__gc", attributeNodeCollect},
    {nullptr, nullptr},
};

}  // namespace zr::scenegraph
