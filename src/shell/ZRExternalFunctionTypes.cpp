#include "ZRExternalFunctionTypes.h"

#include <lua.hpp>

#include <cmath>
#include <limits>

namespace zr::external {

namespace {

static_assert(kMaxParameters + 1 <= LUA_MINSTACK);

// Converting a NaN or a double beyond the target's range to an integer is undefined in C++, so those are settled
// before the conversion; within the 64-bit range the integral conversion to a narrower type keeps the low bits.
template <class Int>
Int integerOf(double number) {
  if (std::isnan(number)) return 0;
  if (number >= 0x1p63) return std::numeric_limits<Int>::max();
  if (number < -0x1p63) return std::numeric_limits<Int>::min();
  return static_cast<Int>(static_cast<int64_t>(number));
}

}  // namespace

ZRExternalObject toObject(lua_State* L, int index) {
  int type = lua_type(L, index);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::nullopt;
  // A copy is converted, so a number argument stays a number on the script's stack.
  lua_pushvalue(L, index);
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  std::string value(text, length);
  lua_pop(L, 1);
  return value;
}

double toDouble(lua_State* L, int index) { return lua_tonumber(L, index); }
float toFloat(lua_State* L, int index) { return static_cast<float>(toDouble(L, index)); }
int32_t toInt32(lua_State* L, int index) { return integerOf<int32_t>(lua_tonumber(L, index)); }
int64_t toInt64(lua_State* L, int index) { return integerOf<int64_t>(lua_tonumber(L, index)); }
uint32_t toUInt32(lua_State* L, int index) { return integerOf<uint32_t>(lua_tonumber(L, index)); }
uint64_t toUInt64(lua_State* L, int index) { return integerOf<uint64_t>(lua_tonumber(L, index)); }
bool toBool(lua_State* L, int index) { return lua_toboolean(L, index); }

int32_t push(lua_State* L, const ZRExternalObject& value) {
  if (value)
    lua_pushlstring(L, value->data(), value->size());
  else
    lua_pushnil(L);
  return 1;
}

int32_t push(lua_State* L, int32_t value) {
  lua_pushinteger(L, value);
  return 1;
}

int32_t push(lua_State* L, uint32_t value) {
  lua_pushinteger(L, static_cast<lua_Integer>(value));
  return 1;
}

int32_t push(lua_State* L, double value) {
  lua_pushnumber(L, value);
  return 1;
}

int32_t push(lua_State* L, float value) { return push(L, static_cast<double>(value)); }

int32_t push(lua_State* L, bool value) {
  lua_pushboolean(L, value);
  return 1;
}

}  // namespace zr::external
