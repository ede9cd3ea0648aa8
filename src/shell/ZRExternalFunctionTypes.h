// The value types of the operations that plug-ins offer the scripts. Each C++ type that may appear in an
// operation's signature has a one-character code, and each code one conversion from a Lua value (parameters) or to
// one (results). An operation whose signature uses any other type does not compile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

struct lua_State;

// An object parameter or result: text (its bytes and length, NUL bytes included), or nothing (nil).
using ZRExternalObject = std::optional<std::string>;

// The type codes, each also as a one-character string.
inline constexpr char ZRExternalTypeObject[] = "@";
inline constexpr char ZRExternalTypeInt32[] = "i";
inline constexpr char ZRExternalTypeInt64[] = "q";
inline constexpr char ZRExternalTypeUInt32[] = "I";
inline constexpr char ZRExternalTypeUInt64[] = "Q";
inline constexpr char ZRExternalTypeDouble[] = "d";
inline constexpr char ZRExternalTypeFloat[] = "f";
inline constexpr char ZRExternalTypeBool[] = "B";
// The result code of an operation that returns nothing.
inline constexpr char ZRExternalTypeVoid[] = "v";

namespace zr::external {

// The most parameters an operation may take after its context: its arguments are then read at stack indexes Lua
// keeps acceptable for every C function (within LUA_MINSTACK, whatever the script passed).
inline constexpr int kMaxParameters = 19;

// Conversions of the Lua value at `index` (at most kMaxParameters + 1); an index past the top reads as a missing
// value, like nil. None raises a script error.
// "@": a string or a number gives its text (a number in the Lua text form); any other value nothing.
ZRExternalObject toObject(lua_State* L, int index);
// Integer codes read the number (a numeric string included; any other value is 0) truncated toward zero. NaN
// reads as 0; a number beyond the range of 64-bit integers (infinities included) saturates to the parameter's own
// bounds. Within that range the 32-bit codes keep the low 32 bits, so 2^40 + 5 reads as 5 for "i" and -1 as
// 4294967295 for "I", while "q" gets the whole value.
int32_t toInt32(lua_State* L, int index);
int64_t toInt64(lua_State* L, int index);
uint32_t toUInt32(lua_State* L, int index);
uint64_t toUInt64(lua_State* L, int index);
// "d": the number (a numeric string included), 0 for any other value; "f" the same rounded to single precision.
double toDouble(lua_State* L, int index);
float toFloat(lua_State* L, int index);
// "B": the value's truth (nil, false and a missing value are false, everything else true).
bool toBool(lua_State* L, int index);

// Results: each pushes one value and returns 1.
int32_t push(lua_State* L, const ZRExternalObject& value);
int32_t push(lua_State* L, int32_t value);
int32_t push(lua_State* L, uint32_t value);
int32_t push(lua_State* L, double value);
int32_t push(lua_State* L, float value);
int32_t push(lua_State* L, bool value);

template <char Code, auto Read>
struct Conversion {
  static constexpr char code = Code;
  static auto read(lua_State* L, int index) { return Read(L, index); }
};

// The code and the conversion of each type an operation may take; other types have none.
template <class T>
struct Type;
template <>
struct Type<ZRExternalObject> : Conversion<ZRExternalTypeObject[0], toObject> {};
template <>
struct Type<int32_t> : Conversion<ZRExternalTypeInt32[0], toInt32> {};
template <>
struct Type<int64_t> : Conversion<ZRExternalTypeInt64[0], toInt64> {};
template <>
struct Type<uint32_t> : Conversion<ZRExternalTypeUInt32[0], toUInt32> {};
template <>
struct Type<uint64_t> : Conversion<ZRExternalTypeUInt64[0], toUInt64> {};
template <>
struct Type<double> : Conversion<ZRExternalTypeDouble[0], toDouble> {};
template <>
struct Type<float> : Conversion<ZRExternalTypeFloat[0], toFloat> {};
template <>
struct Type<bool> : Conversion<ZRExternalTypeBool[0], toBool> {};

template <class T>
using Plain = std::remove_cvref_t<T>;

template <class R>
constexpr char resultCode() {
  if constexpr (std::is_void_v<R>)
    return ZRExternalTypeVoid[0];
  else
    return Type<Plain<R>>::code;
}

// Pushes an operation's result and returns how many values reached the stack: 64-bit integers reach the scripts
// as nothing.
template <class R>
int32_t pushResult(lua_State* L, R&& value) {
  using T = Plain<R>;
  if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>)
    return 0;
  else
    return push(L, static_cast<const T&>(value));
}

}  // namespace zr::external
