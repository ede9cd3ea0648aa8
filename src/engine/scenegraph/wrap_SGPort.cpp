// Functions on port tables (node.x:value(), node.x:setValue(5, true), node.x:connectToAttribute(object)), and
// the conversion of script values into ports that attribute nodes share.
#include <cstdio>
#include <string_view>

#include "SGPortConversions.h"
#include "ZRLuaCall.h"
#include "ZRScriptInterface.h"
#include "wrap_scenegraph.h"

namespace zr::scenegraph {

namespace {

using zr::lua::argIndex;
using zr::lua::positionIndex;

// Stores with or without marking, as the script asked.
template <class Port, class Value>
void put(SGPort* port, const Value& value, bool notify) {
  auto* typed = static_cast<Port*>(port);
  if (notify)
    typed->setValue(value);
  else
    typed->storeValue(value);
}

void putText(SGPort* port, std::string_view text, bool notify) {
  auto* typed = static_cast<SGStringPort*>(port);
  if (notify)
    typed->setStringValue(text);
  else
    typed->storeValue(text);
}

// The script value as text for a string port: numbers and strings as Lua writes them, booleans as "true" or
// "false" when `booleans` is set. False when the value gives no text.
bool scriptText(lua_State* L, int index, bool booleans, std::string_view& text) {
  if (booleans && index && lua_type(L, index) == LUA_TBOOLEAN) {
    text = lua_toboolean(L, index) ? "true" : "false";
    return true;
  }
  size_t length = 0;
  const char* chars = zr::lua::toText(L, index, &length);
  if (!chars) return false;
  text = std::string_view(chars, length);
  return true;
}

int portValue(lua_State* L) {
  SGPort* port = portAt(L, positionIndex(L, 1));
  if (!port) return 0;
  switch (port->valueType()) {
    case SGPortValueType::STRING:
    case SGPortValueType::ASSETNAME: {
      const std::string& text = port->stringValue();
      lua_pushlstring(L, text.data(), text.size());
      return 1;
    }
    case SGPortValueType::NUMBER: lua_pushnumber(L, port->numberValue()); return 1;
    case SGPortValueType::INTEGER: lua_pushnumber(L, port->intValue()); return 1;
    case SGPortValueType::BOOLEAN: lua_pushboolean(L, port->boolValue()); return 1;
    default: lua_pushnil(L); return 1;
  }
}

int portSetValue(lua_State* L) {
  int count = lua_gettop(L);
  SGPort* port = portAt(L, count >= 1 ? 1 : 0);
  if (!port) return 0;
  int value = count >= 2 ? 2 : 0;
  if (value && lua_istable(L, value)) {
    // Another port: connect to it, or disconnect when it names no port.
    port->setValue(portAt(L, value));
    return 0;
  }
  storeScriptValue(L, port, value, count >= 3 && lua_toboolean(L, 3), "SGPort:setValue unhandled type");
  return 0;
}

// The attribute object is the last argument. Its getNode is fetched and called as the scripts would, without
// protection: an object that cannot be indexed, or a getNode that is missing, not callable or raising, raises in
// the script that called.
int portConnectToAttribute(lua_State* L) {
  const int object = argIndex(L, 1);
  if (object == 0)
    lua_pushnil(L);
  else
    lua_pushvalue(L, object);
  lua_getfield(L, -1, zr::script::getNode);
  lua_insert(L, -2);
  ZRCallUnprotected(L, 1, 1);
  // getNode ran script code: the port is looked up only now, in case its node went meanwhile.
  SGPort* port = portAt(L, positionIndex(L, 1));
  SGAttributeNode* attribute = attributeNodeAt(L, -1);
  if (port && attribute && attribute->port()) port->setValue(attribute->port());
  lua_pop(L, 1);
  return 0;
}

}  // namespace

template <bool notify>
int setUnpackedPortValue(lua_State* L) {
  // Indices past the arguments read as none, so nothing here depends on how many it was given.
  SGPort* port = resolvePort(lua_touserdata(L, 1), lua_tonumber(L, 2));
  if (port) storeScriptValue(L, port, 3, notify, "SGPort:setValue unhandled type");
  return 0;
}
template int setUnpackedPortValue<true>(lua_State* L);
template int setUnpackedPortValue<false>(lua_State* L);

int32_t setNumberAtHandle(const NodeHandle* handle, int32_t id, double value, int32_t notify) {
  SGNode* node = handle ? SGLiveNode(handle->node, handle->serial) : nullptr;
  if (!node) return 0;
  if (id < 0 || id >= SGPortIDCount) return 1;
  SGPort* port = node->portForID(static_cast<SGPortID>(id));
  if (!port) return 1;
  const auto offset = static_cast<size_t>(reinterpret_cast<const char*>(port) - reinterpret_cast<const char*>(node));
  switch (port->valueType()) {
    case SGPortValueType::NUMBER:
      SGPrefetchNodeAhead(handle->serial, offset, sizeof(SGNumberPort));
      put<SGNumberPort>(port, static_cast<float>(value), notify != 0);
      return 1;
    case SGPortValueType::INTEGER:
      SGPrefetchNodeAhead(handle->serial, offset, sizeof(SGIntegerPort));
      put<SGIntegerPort>(port, SGTruncateToInt32(value), notify != 0);
      return 1;
    case SGPortValueType::BOOLEAN:
      SGPrefetchNodeAhead(handle->serial, offset, sizeof(SGBooleanPort));
      put<SGBooleanPort>(port, true, notify != 0);
      return 1;
    case SGPortValueType::NIL: return 1;
    default: return 0;
  }
}

void storeScriptValue(lua_State* L, SGPort* port, int index, bool notify, const char* unhandled) {
  std::string_view text;
  switch (port->valueType()) {
    case SGPortValueType::STRING:
      if (scriptText(L, index, true, text)) putText(port, text, notify);
      break;
    case SGPortValueType::ASSETNAME:
      if (scriptText(L, index, false, text)) putText(port, text, notify);
      break;
    case SGPortValueType::NUMBER:
      // lua_tonumber gives 0 for a value that is no number and no numeric text.
      put<SGNumberPort>(port, index ? static_cast<float>(lua_tonumber(L, index)) : 0.0f, notify);
      break;
    case SGPortValueType::INTEGER: put<SGIntegerPort>(port, int32At(L, index), notify); break;
    case SGPortValueType::BOOLEAN: put<SGBooleanPort>(port, zr::lua::toBoolean(L, index), notify); break;
    case SGPortValueType::NIL: break;
    default: fputs(unhandled, stdout); break;
  }
}

const luaL_Reg kPortFunctions[] = {
    {"value", portValue},
    {"setValue", portSetValue},
    {"connectToAttribute", portConnectToAttribute},
    {nullptr, nullptr},
};

}  // namespace zr::scenegraph
