// Shared pieces of the `scenegraph` bindings: metatable names, node handles and port tables, and each
// metatable's function table.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "SGAttributeNode.h"
#include "SGScene.h"
#include "ZRLuaBind.h"

namespace zr::scenegraph {

inline constexpr const char* kSceneMT = "scenegraph.sceneMT";
inline constexpr const char* kPortMT = "scenegraph.portMT";
inline constexpr const char* kNodeMT = "scenegraph.nodeMT";
inline constexpr const char* kAttributeNodeMT = "scenegraph.attributeNodeMT";
inline constexpr const char* kRenderNodeMT = "scenegraph.renderNodeMT";
inline constexpr const char* kSpaceMT = "scenegraph.spaceMT";

// A node handle's block: the node pointer first, then the node's serial, so that the handle reaches nothing once
// its node is gone even when another node takes the address. A scene handle is one pointer, cleared by "delete".
// The Lua side of the module reads the serial and the slot (the serial modulo SGNodeSlotCount) through the FFI
// with this layout.
struct NodeHandle {
  SGNode* node;
  uint64_t serial;
  int32_t slot;
};
static_assert(offsetof(NodeHandle, serial) == 8 && offsetof(NodeHandle, slot) == 16);

// A fresh handle for the node, with the metatable its class bits choose; nil for null. An attribute node's
// handle holds a reference, released by its finaliser.
void pushNode(lua_State* L, SGNode* node);

// The live node behind a node handle at a stack index (any of the four node metatables), or null.
SGNode* nodeAt(lua_State* L, int index);
// The same, narrowed to a kind by the node's class bits: null for a node of another kind.
SGSpace* spaceAt(lua_State* L, int index);
SGRenderNode* renderNodeAt(lua_State* L, int index);
SGAttributeNode* attributeNodeAt(lua_State* L, int index);
inline SGScene* sceneArg(lua_State* L, int k) {
  return zr::lua::toObject<SGScene>(L, zr::lua::argIndex(L, k), kSceneMT);
}

// The port a port table names ({node, port id}), or null when the table is no port table, no node lives at its
// address or the node has no port of that id. The two fields are all a port table holds, so one made for a node
// that is gone names the node that may since have taken its address: never freed memory, but not necessarily
// nothing. The functions of node handles check the node's serial and never reach such a newcomer.
SGPort* portAt(lua_State* L, int index);
// The same from the table's two fields.
SGPort* resolvePort(const void* node, double id);

// Stores the script value at `index` into the port by the port's value type (a value that does not fit changes
// nothing); `notify` marks as the port's setter does. Types that take no script value write `unhandled` to
// standard output.
void storeScriptValue(lua_State* L, SGPort* port, int index, bool notify, const char* unhandled);

// "setValue" of a port table for a value that is not a table, with the table unpacked by the Lua side of the
// function: (node, port id, value). The path every port set of every frame takes.
template <bool notify>
int setUnpackedPortValue(lua_State* L);

// Stores a number into the port `id` of the node a handle's block names, as "setValue" of a port table does,
// marking when `notify` is not 0. Called through the FFI by the Lua side of "setValue" with the block of the
// handle the port table was looked up on, so it takes no Lua state, calls no script code and throws nothing.
// Answers 0, having done nothing, when the handle's node is gone or the port takes the number as text or not at
// all (the general path handles those); 1 otherwise.
int32_t setNumberAtHandle(const NodeHandle* handle, int32_t id, double value, int32_t notify);

// Called by a scene's render, before it draws. LuaJIT compiles a loop for the path it took while it was being
// recorded: a loop first run while its nodes' port tables are being made (the first frame of a level) is compiled
// for making them, and every later frame, finding them made, leaves that code at each lookup for side traces that
// start the loop over from its top (measured: a third more time for a frame that sets 10,000 sprites). So once a
// render follows one that came after a burst of port tables made, and a burst came no sooner than kFlushSpacing
// renders after the last flush, all compiled code is flushed, and the loops are compiled again for the path they
// take from then on.
void settleCompiledCode(lua_State* L);

// Lua integers are cut to 32 bits the way ports store numbers: truncated, with the nearest limit beyond the range.
int32_t int32At(lua_State* L, int index);

extern const luaL_Reg kSceneFunctions[];
extern const luaL_Reg kPortFunctions[];
extern const luaL_Reg kNodeFunctions[];
extern const luaL_Reg kAttributeNodeFunctions[];
extern const luaL_Reg kRenderNodeFunctions[];
extern const luaL_Reg kSpaceFunctions[];

}  // namespace zr::scenegraph
