#include "ZRLuaCall.h"

#include <lua.hpp>

#include "ZRLog.h"

namespace {

constexpr int kErrorHandlerReference = 2;

const char* messageText(lua_State* L, int idx) {
  int type = lua_type(L, idx);
  return (type == LUA_TSTRING || type == LUA_TNUMBER) ? lua_tostring(L, idx) : nullptr;
}

// Text for "%s": a null message is written as glibc would, but without relying on it.
const char* printable(const char* text) { return text ? text : "(null)"; }

// Logs the error value on top (strings and numbers only) and pops it, whatever it was.
void reportErrorOnTop(lua_State* L) {
  if (const char* message = messageText(L, -1)) LOGE("ZREngine", "%s%s", "(ZR_Report_Error) Lua Error: ", message);
  lua_pop(L, 1);
}

// The handler is kept in the registry so a call does not allocate a new closure for it.
void pushErrorHandler(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, kErrorHandlerReference);
  if (lua_tocfunction(L, -1) == luaErrorHandler) return;
  lua_pop(L, 1);
  lua_pushcfunction(L, luaErrorHandler);
}

}  // namespace

void ZRKeepErrorHandler(lua_State* L) {
  lua_pushcfunction(L, luaErrorHandler);
  int reference = luaL_ref(L, LUA_REGISTRYINDEX);
  if (reference != kErrorHandlerReference) luaL_unref(L, LUA_REGISTRYINDEX, reference);
}

int luaErrorHandler(lua_State* L) {
  const char* message = messageText(L, 1);
  lua_getglobal(L, "debug");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    LOGE("Lua", "Lua Error: %s", printable(message));
    return 1;
  }
  lua_getfield(L, -1, "traceback");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 2);
    LOGE("Lua", "Lua Error: %s", printable(message));
    return 1;
  }
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 2);
  if (lua_pcall(L, 2, 1, 0) == 0) {
    LOGE("Lua", "Lua Error: %s", printable(messageText(L, -1)));
    lua_pop(L, 2);
    return 1;
  }
  LOGE("Lua", "Lua Error (traceback failed): %s", printable(message));
  return 1;  // the traceback's own error is on top
}

extern "C" void ZR_Report_Error(ZR_State* state) {
  if (!state || !state->luaState) return;
  reportErrorOnTop(state->luaState);
}

int ZRCallScript(lua_State* L, int nargs, int nresults, ZRReport report, const char* tag) {
  // The handler goes just below the function rather than at the bottom of the stack, so a nested call made from
  // inside a C function never shifts that function's arguments.
  int handlerIndex = lua_gettop(L) - nargs;
  pushErrorHandler(L);
  lua_insert(L, handlerIndex);
  int status = lua_pcall(L, nargs, nresults, handlerIndex);
  if (status != 0) {
    if (report == ZRReport::ReportError) {
      reportErrorOnTop(L);
    } else {
      const char* message = messageText(L, -1);
      if (report == ZRReport::Message && message) LOGE(tag, "%s", message);
      lua_pop(L, 1);
    }
  }
  lua_remove(L, handlerIndex);
  return status;
}

namespace {

// Upvalue 1: the method name. Stack: object, arguments.
int callMethodTrampoline(lua_State* L) {
  lua_getfield(L, 1, lua_tostring(L, lua_upvalueindex(1)));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

}  // namespace

int ZRCallMethod(lua_State* L, const char* method, int nargs, int nresults, ZRReport report, const char* tag) {
  lua_pushstring(L, method);
  lua_pushcclosure(L, callMethodTrampoline, 1);
  lua_insert(L, -(nargs + 2));
  return ZRCallScript(L, nargs + 1, nresults, report, tag);
}

int ZRCallDroppingErrors(lua_State* L, int nargs, int nresults) {
  int status = lua_pcall(L, nargs, nresults, 0);
  if (status != 0) lua_pop(L, 1);
  return status;
}

void ZRCallUnprotected(lua_State* L, int nargs, int nresults) { lua_call(L, nargs, nresults); }

int ZRLuaPanic(lua_State* L) {
  LOGE("Lua", "Lua Panic: %s", printable(messageText(L, -1)));
  return 0;
}
