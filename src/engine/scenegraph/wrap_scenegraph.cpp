#include "wrap_scenegraph.h"

#include "SGPortConversions.h"
#include "SGPortNameMap.h"
#include "SGPortValueType.h"
#include "ZRSceneGraph.h"

namespace zr::scenegraph {

namespace {

const char* metatableFor(const SGNode* node) {
  if (node->isKindOf(SGSpaceClass)) return kSpaceMT;
  if (node->isKindOf(SGRenderNodeClass)) return kRenderNodeMT;
  if (node->isKindOf(SGAttributeNodeClass)) return kAttributeNodeMT;
  return kNodeMT;
}

const char* const kNodeMetatables[] = {kNodeMT, kRenderNodeMT, kSpaceMT, kAttributeNodeMT};

template <class Node>
Node* narrowed(SGNode* node, SGNodeClass bits) {
  return node && node->isKindOf(bits) ? static_cast<Node*>(node) : nullptr;
}

void pushPortTable(lua_State* L, const NodeHandle& handle, lua_Integer id, int portMetatable) {
  lua_createtable(L, 3, 0);
  lua_pushlightuserdata(L, handle.node);
  lua_rawseti(L, -2, 1);
  lua_pushinteger(L, id);
  lua_rawseti(L, -2, 2);
  lua_pushnumber(L, static_cast<lua_Number>(handle.serial));
  lua_rawseti(L, -2, 3);
  lua_pushvalue(L, portMetatable);
  lua_setmetatable(L, -2);
}

struct Constant {
  const char* name;
  int32_t value;
};

// The module's numbers, set in this order.
const Constant kConstants[] = {
    {"NIL", static_cast<int32_t>(SGPortValueType::NIL)},
    {"STRING", static_cast<int32_t>(SGPortValueType::STRING)},
    {"NUMBER", static_cast<int32_t>(SGPortValueType::NUMBER)},
    {"INTEGER", static_cast<int32_t>(SGPortValueType::INTEGER)},
    {"BOOLEAN", static_cast<int32_t>(SGPortValueType::BOOLEAN)},
    {"COLOR", static_cast<int32_t>(SGPortValueType::COLOR)},
    {"SOUND", static_cast<int32_t>(SGPortValueType::SOUND)},
    {"IMAGE", static_cast<int32_t>(SGPortValueType::IMAGE)},
    {"ASSETNAME", static_cast<int32_t>(SGPortValueType::ASSETNAME)},
    {"attributeNode", SGAttributeNodeClass},
    {"arithmeticNode", SGArithmeticNodeClass},
    {"assetLoaderNode", SGAssetLoaderNodeClass},
    {"clearNode", SGClearNodeClass},
    {"colorNode", SGColorNodeClass},
    {"imageFlipNode", SGImageFlipNodeClass},
    {"imageLoaderNode", SGImageLoaderNodeClass},
    {"ortho2DSpace", SGOrtho2DSpaceClass},
    {"particleSystemNode", SGParticleSystemNodeClass},
    {"replicatorSpace", SGReplicatorNodeClass},
    {"space", SGSpaceClass},
    {"spriteNode", SGSpriteNodeClass},
    {"soundListenerNode", SGSoundListenerNodeClass},
    {"soundLoaderNode", SGSoundLoaderNodeClass},
    {"soundPlayerNode", SGSoundPlayerNodeClass},
    {"stringToImageNode", SGStringToImageNodeClass},
    {"wrapSpace", SGWrapNodeClass},
};

// A table mapping each port name to its id, for the lookup's upvalue: a Lua string key finds its id in one step.
void pushPortNames(lua_State* L) {
  lua_createtable(L, 0, SGPortIDCount);
  for (const auto& [name, id] : SGPortNameMap) {
    lua_pushinteger(L, static_cast<lua_Integer>(id));
    lua_setfield(L, -2, name.c_str());
  }
}

struct Metatable {
  const char* name;
  const luaL_Reg* functions;
  const char* parent;  // the metatable's own metatable, or null
  bool portLookup;     // `__index` is the port-name lookup, else the metatable itself
};

// In the order they are made.
const Metatable kMetatables[] = {
    {kSceneMT, kSceneFunctions, nullptr, false},
    {kPortMT, kPortFunctions, nullptr, false},
    {kNodeMT, kNodeFunctions, nullptr, true},
    {kAttributeNodeMT, kAttributeNodeFunctions, nullptr, true},
    {kRenderNodeMT, kRenderNodeFunctions, kNodeMT, true},
    {kSpaceMT, kSpaceFunctions, kRenderNodeMT, true},
};

// Makes the registry metatable with its functions and `__index`; `names` is the stack index of the port names.
void makeMetatable(lua_State* L, const Metatable& spec, int names) {
  luaL_newmetatable(L, spec.name);
  luaL_register(L, nullptr, spec.functions);
  if (spec.parent) {
    luaL_getmetatable(L, spec.parent);
    lua_setmetatable(L, -2);
  }
  if (spec.portLookup) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, names);
    luaL_getmetatable(L, kPortMT);
    lua_pushcclosure(L, lookupPortName, 3);
  } else {
    lua_pushvalue(L, -1);
  }
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

}  // namespace

void pushNode(lua_State* L, SGNode* node) {
  if (!node) {
    lua_pushnil(L);
    return;
  }
  auto* handle = static_cast<NodeHandle*>(lua_newuserdata(L, sizeof(NodeHandle)));
  *handle = NodeHandle{node, node->serial()};
  luaL_getmetatable(L, metatableFor(node));
  lua_setmetatable(L, -2);
  if (node->isKindOf(SGAttributeNodeClass)) node->retain();
}

SGNode* nodeAt(lua_State* L, int index) {
  for (const char* metatable : kNodeMetatables) {
    if (auto* handle = static_cast<NodeHandle*>(zr::lua::toUserdata(L, index, metatable)))
      return SGLiveNode(handle->node, handle->serial);
  }
  return nullptr;
}

SGSpace* spaceAt(lua_State* L, int index) { return narrowed<SGSpace>(nodeAt(L, index), SGSpaceClass); }
SGRenderNode* renderNodeAt(lua_State* L, int index) {
  return narrowed<SGRenderNode>(nodeAt(L, index), SGRenderNodeClass);
}
SGAttributeNode* attributeNodeAt(lua_State* L, int index) {
  return narrowed<SGAttributeNode>(nodeAt(L, index), SGAttributeNodeClass);
}

SGPort* portAt(lua_State* L, int index) {
  if (index == 0 || !lua_istable(L, index)) return nullptr;
  lua_rawgeti(L, index, 1);
  lua_rawgeti(L, index, 2);
  lua_rawgeti(L, index, 3);
  const void* address = lua_type(L, -3) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -3) : nullptr;
  bool numbers = lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER;
  double id = numbers ? lua_tonumber(L, -2) : -1.0;
  double serial = numbers ? lua_tonumber(L, -1) : -1.0;
  lua_pop(L, 3);
  if (!address || id < 0.0 || id >= SGPortIDCount || serial < 1.0) return nullptr;
  SGNode* node = SGLiveNode(address, static_cast<uint64_t>(serial));
  return node ? node->portForID(static_cast<SGPortID>(static_cast<int32_t>(id))) : nullptr;
}

int32_t int32At(lua_State* L, int index) { return SGTruncateToInt32(zr::lua::toNumber(L, index)); }

int lookupPortName(lua_State* L) {
  int object = zr::lua::positionIndex(L, 1);
  int key = zr::lua::positionIndex(L, 2);
  // Port names come first: any name in the map is a port of every node. Keys that are not strings name no port.
  if (key && lua_type(L, key) == LUA_TSTRING) {
    lua_pushvalue(L, key);
    lua_rawget(L, lua_upvalueindex(2));
    if (!lua_isnil(L, -1)) {
      lua_Integer id = lua_tointeger(L, -1);
      auto* handle = object && lua_type(L, object) == LUA_TUSERDATA ? static_cast<NodeHandle*>(lua_touserdata(L, object))
                                                                      : nullptr;
      bool ours = handle && lua_getmetatable(L, object) && lua_rawequal(L, -1, lua_upvalueindex(1));
      if (!ours) return 0;
      pushPortTable(L, *handle, id, lua_upvalueindex(3));
      return 1;
    }
    lua_pop(L, 1);
  }
  // Otherwise a function of the metatable, looked up through its own metatables (space, render node, node).
  if (key)
    lua_pushvalue(L, key);
  else
    lua_pushnil(L);
  lua_gettable(L, lua_upvalueindex(1));
  return 1;
}

}  // namespace zr::scenegraph

int luaopen_scenegraph(lua_State* L) {
  using namespace zr::scenegraph;
  pushPortNames(L);
  int names = lua_gettop(L);
  for (const Metatable& metatable : kMetatables) makeMetatable(L, metatable, names);
  lua_pop(L, 1);

  lua_newtable(L);
  for (const Constant& constant : kConstants) {
    lua_pushinteger(L, constant.value);
    lua_setfield(L, -2, constant.name);
  }
  luaL_getmetatable(L, kSceneMT);
  lua_setfield(L, -2, "scene");
  luaL_getmetatable(L, kAttributeNodeMT);
  lua_setfield(L, -2, "attributeNode");
  lua_setglobal(L, "scenegraph");
  return 0;
}
