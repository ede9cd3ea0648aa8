#include "wrap_scenegraph.h"

#include <cstring>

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

// Registry field: for each node slot s, at 2s + 1 and 2s + 2, the node that last had a handle made in that slot as
// a light userdata, and its serial as a number (serials stay below 2^53, so it is exact): what the Lua side makes
// port tables from. A slot's entries name a node that may be gone; the Lua side uses them only for a handle with
// the same serial.
constexpr const char* kSlotFacts = "scenegraph.slotFacts";

// Registry field: what settleCompiledCode goes by, {port tables made since the last render, 1 while a burst of
// them waits for a flush, renders since the last flush}.
constexpr const char* kSettling = "scenegraph.settling";
enum SettlingField { kMade = 1, kBurst = 2, kRendersSinceFlush = 3 };
// Port tables made between two renders that count as a burst (a level's nodes being set up), and the renders
// at least between two flushes, so that a game that makes that many every other frame is not compiled again at
// each.
constexpr lua_Number kBurstTables = 512;
constexpr lua_Number kFlushSpacing = 10;

// The two functions the scripts call for every port they set each frame, node.x:setValue(...), run as Lua, so
// that the JIT compiles them into the script code that calls them; a C function there costs several times more.
//  - The port-name lookup, `__index` of the node metatables: port names come first, for the handles of that
//    metatable; anything else is a field of the metatable, looked up through its own metatables (space, render
//    node, node). Port tables are kept by port name and by the node's slot (read from the handle's block through
//    the FFI), each with the serial of the node it was made for, so finding the one a node gave before reads
//    arrays that follow the nodes' order rather than hashing the handle: a frame that sets every sprite walks
//    memory mostly in order. A kept table of another serial belongs to a node that had the slot before and is
//    made again; until then it stays kept, so they number at most the slots times the port names looked up. The
//    lookup also notes the port table it gave last, with its port id and the handle it was looked up on. It counts
//    the port tables it makes (settleCompiledCode).
//  - "setValue" of port tables hands a number set on the port table the last lookup gave, the common
//    node.x:setValue(5) of every frame, to a native function called through the FFI with the handle's block (which
//    the lookup has just read) and the port id, both from the lookup's note, so the port table itself is read no
//    further than its metatable: the JIT compiles the call into the script's own code, which it cannot do for a C function, nor for
//    the port table's light userdata. Whatever that function leaves (a port of text, a node that is gone) and any
//    other value but a table goes to the C function that marks or the one that stores, with the port table's two
//    fields unpacked; a table value means a connection, left to the C function of the port metatable.
const char* const kScriptSideSource = R"lua(
  local names, portMT, slotFacts, pairs, setmetatable, getmetatable, rawget, type, tonumber, ffi, numberSetter,
    makePort, handleFacts, made, loadLookup = ...
  -- Weak, so that the note keeps no handle (an attribute node's holds its node) and no port table alive.
  local last = setmetatable({}, { __mode = "v" })
  local setNumber = ffi and ffi.cast("int32_t (*)(const void*, int32_t, double, int32_t)", numberSetter)
  if ffi then
    -- The serial read as signed, which converts to a number in one instruction; serials stay below 2^53.
    local handleBlock = ffi.typeof("const struct { const void* node; int64_t serial; int32_t slot; } *")
    local cast = ffi.cast
    handleFacts = function(handle)
      local block = cast(handleBlock, handle)
      return tonumber(block.serial), block.slot
    end
  end
  -- The port tables made so far, by port name and then by slot.
  local keptByName = {}
  for name in pairs(names) do keptByName[name] = {} end
  local function lookupFor(metatable)
    return loadLookup()(metatable, names, keptByName, last, made, slotFacts, portMT, makePort, handleFacts,
      setmetatable, getmetatable, rawget, type)
  end
  local function setValueOver(generic, marking, storing)
    return function(port, value, notify)
      if type(port) ~= "table" or type(value) == "table" then return generic(port, value, notify) end
      if setNumber and type(value) == "number" and port == last.port
          and setNumber(last.handle, last.id, value, notify and 1 or 0) ~= 0 then
        return
      end
      local set = notify and marking or storing
      return set(rawget(port, 1), rawget(port, 2), value)
    end
  end
  return lookupFor, setValueOver
)lua";

// The lookup of one node metatable. Compiled again for each, so that each lookup is the only closure of its
// function: the JIT then compiles calls to it for the closure itself, whose upvalues it takes as constants, rather
// than for a function shared by several closures, whose upvalues it must load and check at every call.
const char* const kLookupSource = R"lua(
  local metatable, names, keptByName, last, made, slotFacts, portMT, makePort, handleFacts, setmetatable,
    getmetatable, rawget, type = ...
  return function(handle, key)
    local id = names[key]
    if id == nil then return metatable[key] end
    if type(handle) ~= "userdata" or getmetatable(handle) ~= metatable then return nil end
    local serial, slot = handleFacts(handle)
    local kept, at = keptByName[key], 2 * slot + 1
    local port = kept[at]
    if port == nil or kept[at + 1] ~= serial then
      if rawget(slotFacts, at + 1) == serial then
        port = setmetatable({ rawget(slotFacts, at), id }, portMT)
      else
        port = makePort(handle, id)
      end
      kept[at], kept[at + 1] = port, serial
      made[1] = made[1] + 1
    end
    last.port, last.id, last.handle = port, id, handle
    return port
  end
)lua";

// The chunk of kLookupSource, freshly compiled.
int loadLookup(lua_State* L) {
  if (luaL_loadbuffer(L, kLookupSource, strlen(kLookupSource), "=scenegraph lookup") != 0) lua_error(L);
  return 1;
}

// The settling table's field, with the table on top of the stack.
lua_Number settling(lua_State* L, SettlingField field) {
  lua_rawgeti(L, -1, field);
  const lua_Number value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}
void setSettling(lua_State* L, SettlingField field, lua_Number value) {
  lua_pushnumber(L, value);
  lua_rawseti(L, -2, field);
}

// The handle's block, whichever node metatable it has; null for anything else.
const NodeHandle* handleAt(lua_State* L, int index) {
  for (const char* metatable : kNodeMetatables) {
    if (auto* handle = static_cast<const NodeHandle*>(zr::lua::toUserdata(L, index, metatable))) return handle;
  }
  return nullptr;
}

// (handle, port id): a new port table ({node as a light userdata, port id}) for the handle's node, whether or not
// the node still lives (its functions then reach nothing). Nil for anything but a node handle.
int makePortTable(lua_State* L) {
  const NodeHandle* handle = handleAt(L, 1);
  if (!handle) return 0;
  const lua_Number id = lua_tonumber(L, 2);
  lua_createtable(L, 2, 0);
  lua_pushlightuserdata(L, handle->node);
  lua_rawseti(L, -2, 1);
  lua_pushnumber(L, id);
  lua_rawseti(L, -2, 2);
  luaL_getmetatable(L, kPortMT);
  lua_setmetatable(L, -2);
  return 1;
}

// The serial and the slot a node handle holds, for the Lua side when it has no FFI to read the handle's block with.
int handleFacts(lua_State* L) {
  const NodeHandle* handle = handleAt(L, 1);
  lua_pushnumber(L, handle ? static_cast<lua_Number>(handle->serial) : 0);
  lua_pushinteger(L, handle ? handle->slot : 0);
  return 2;
}

// The FFI library for the Lua side above. The engine does not open it for the scripts, so when this module has to
// open it, it takes it out of package.loaded again and keeps it under a registry field of its own instead: the
// library's table must stay alive, since the library's state refers to what it holds.
constexpr const char* kFFI = "scenegraph.ffi";

void pushFFI(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_getfield(L, -1, LUA_FFILIBNAME);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushcfunction(L, luaopen_ffi);
    lua_pushliteral(L, LUA_FFILIBNAME);
    lua_call(L, 1, 1);
    lua_pushnil(L);
    lua_setfield(L, -3, LUA_FFILIBNAME);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kFFI);
  }
  lua_remove(L, -2);
}

// Leaves the makers of the lookups and of "setValue" on the stack, in that order.
void pushScriptSide(lua_State* L) {
  if (luaL_loadbuffer(L, kScriptSideSource, strlen(kScriptSideSource), "=scenegraph") != 0) lua_error(L);
  pushPortNames(L);
  luaL_getmetatable(L, kPortMT);
  lua_getfield(L, LUA_REGISTRYINDEX, kSlotFacts);
  for (const char* name : {"pairs", "setmetatable", "getmetatable", "rawget", "type", "tonumber"})
    lua_getglobal(L, name);
  pushFFI(L);
  lua_pushlightuserdata(L, reinterpret_cast<void*>(&setNumberAtHandle));
  lua_pushcfunction(L, makePortTable);
  lua_pushcfunction(L, handleFacts);
  lua_getfield(L, LUA_REGISTRYINDEX, kSettling);
  lua_pushcfunction(L, loadLookup);
  lua_call(L, 15, 2);
}

// Puts the Lua side of "setValue" in front of the port metatable's C function.
void wrapPortSetValue(lua_State* L, int setValueMaker) {
  luaL_getmetatable(L, kPortMT);
  lua_pushvalue(L, setValueMaker);
  lua_getfield(L, -2, "setValue");
  lua_pushcfunction(L, setUnpackedPortValue<true>);
  lua_pushcfunction(L, setUnpackedPortValue<false>);
  lua_call(L, 3, 1);
  lua_setfield(L, -2, "setValue");
  lua_pop(L, 1);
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

// Makes the registry metatable with its functions and `__index`; `lookupMaker` is the stack index of the
// function that makes port-name lookups.
void makeMetatable(lua_State* L, const Metatable& spec, int lookupMaker) {
  luaL_newmetatable(L, spec.name);
  luaL_register(L, nullptr, spec.functions);
  if (spec.parent) {
    luaL_getmetatable(L, spec.parent);
    lua_setmetatable(L, -2);
  }
  if (spec.portLookup) {
    lua_pushvalue(L, lookupMaker);
    lua_pushvalue(L, -2);
    lua_call(L, 1, 1);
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
  *handle = NodeHandle{node, node->serial(), static_cast<int32_t>(node->serial() % SGNodeSlotCount)};
  SGNoteScriptHandle(node->serial(), handle);
  luaL_getmetatable(L, metatableFor(node));
  lua_setmetatable(L, -2);
  if (node->isKindOf(SGAttributeNodeClass)) node->retain();
  // What the Lua side makes the node's port tables from.
  const int first = 2 * handle->slot;
  lua_getfield(L, LUA_REGISTRYINDEX, kSlotFacts);
  lua_pushlightuserdata(L, node);
  lua_rawseti(L, -2, first + 1);
  lua_pushnumber(L, static_cast<lua_Number>(node->serial()));
  lua_rawseti(L, -2, first + 2);
  lua_pop(L, 1);
}

SGNode* nodeAt(lua_State* L, int index) {
  const NodeHandle* handle = handleAt(L, index);
  return handle ? SGLiveNode(handle->node, handle->serial) : nullptr;
}

SGSpace* spaceAt(lua_State* L, int index) { return narrowed<SGSpace>(nodeAt(L, index), SGSpaceClass); }
SGRenderNode* renderNodeAt(lua_State* L, int index) {
  return narrowed<SGRenderNode>(nodeAt(L, index), SGRenderNodeClass);
}
SGAttributeNode* attributeNodeAt(lua_State* L, int index) {
  return narrowed<SGAttributeNode>(nodeAt(L, index), SGAttributeNodeClass);
}

SGPort* resolvePort(const void* node, double id) {
  if (!(id >= 0.0 && id < SGPortIDCount)) return nullptr;
  SGNode* live = SGLiveNodeAt(node);
  return live ? live->portForID(static_cast<SGPortID>(static_cast<int32_t>(id))) : nullptr;
}

SGPort* portAt(lua_State* L, int index) {
  if (index == 0 || !lua_istable(L, index)) return nullptr;
  lua_rawgeti(L, index, 1);
  lua_rawgeti(L, index, 2);
  // Anything but a light userdata and a number reads as a null node or 0; an address where no node lives (a
  // full userdata's block, another module's light userdata) names no port.
  SGPort* port = resolvePort(lua_touserdata(L, -2), lua_tonumber(L, -1));
  lua_pop(L, 2);
  return port;
}

int32_t int32At(lua_State* L, int index) { return SGTruncateToInt32(zr::lua::toNumber(L, index)); }

void settleCompiledCode(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kSettling);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  const lua_Number made = settling(L, kMade);
  const lua_Number renders = settling(L, kRendersSinceFlush) + 1;
  setSettling(L, kMade, 0);
  setSettling(L, kRendersSinceFlush, renders);
  if (made >= kBurstTables) {
    setSettling(L, kBurst, 1);
  } else if (settling(L, kBurst) != 0 && renders >= kFlushSpacing) {
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
    setSettling(L, kBurst, 0);
    setSettling(L, kRendersSinceFlush, 0);
  }
  lua_pop(L, 1);
}

}  // namespace zr::scenegraph

int luaopen_scenegraph(lua_State* L) {
  using namespace zr::scenegraph;
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kSlotFacts);
  lua_createtable(L, 3, 0);
  setSettling(L, kMade, 0);
  setSettling(L, kBurst, 0);
  setSettling(L, kRendersSinceFlush, kFlushSpacing);
  lua_setfield(L, LUA_REGISTRYINDEX, kSettling);
  int lookupMaker = 0;
  for (const Metatable& metatable : kMetatables) {
    // The Lua side uses the port metatable, made before the first lookup.
    if (metatable.portLookup && lookupMaker == 0) {
      pushScriptSide(L);
      lookupMaker = lua_gettop(L) - 1;
      wrapPortSetValue(L, lookupMaker + 1);
    }
    makeMetatable(L, metatable, lookupMaker);
  }
  lua_pop(L, 2);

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
