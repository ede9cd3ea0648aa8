// The `system.core` module: the documents directory, path joining and HTTP requests with polled responses.
#include <lua.hpp>

#include <cstdlib>
#include <string>

#include "ZRHostHelpers.h"
#include "ZRHttp.h"
#include "ZRLuaBind.h"
#include "ZRModules.h"

namespace {

using namespace zr::lua;

// Marks a Lua state that may hold HTTP requests; its finaliser runs when the state closes.
constexpr const char* kHttpOwnerKey = "zr.system.core.owner";

// Upvalue 1 of every function: the directory the module was registered with.
int getDocumentsDirectory(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

int pathForFile(lua_State* L) {
  const char* directory = textArg(L, 1);
  const char* file = textArg(L, 2);
  char* path = ZRPathForFile(file, directory);
  if (!path) return 0;
  lua_pushstring(L, path);
  free(path);
  return 1;
}

std::string_view textAt(lua_State* L, int index) {
  size_t length = 0;
  const char* text = index <= lua_gettop(L) ? toText(L, index, &length) : nullptr;
  return text ? std::string_view(text, length) : std::string_view();
}

// url, method and body are arguments 1 to 3; the callback value is the last argument.
int sendHttpRequest(lua_State* L) {
  int top = lua_gettop(L);
  const char* method = top >= 2 ? toText(L, 2) : nullptr;
  std::string_view url = textAt(L, 1);
  std::string_view body = textAt(L, 3);
  int32_t callback = LUA_REFNIL;
  if (top >= 1) {
    lua_pushvalue(L, top);
    callback = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ZRSendHttpRequest(L, url, method, body, callback);
  return 0;
}

int getHttpResponse(lua_State* L) {
  int32_t status = 0;
  int32_t callback = LUA_REFNIL;
  std::string body;
  if (!ZRGetHttpResponse(L, &status, &body, &callback)) {
    lua_pushboolean(L, 0);
    lua_pushinteger(L, 0);
    lua_pushliteral(L, "");
    lua_pushinteger(L, 0);
    return 4;
  }
  lua_pushboolean(L, 1);
  lua_pushinteger(L, status);
  lua_pushlstring(L, body.data(), body.size());
  lua_rawgeti(L, LUA_REGISTRYINDEX, callback);
  luaL_unref(L, LUA_REGISTRYINDEX, callback);
  return 4;
}

const luaL_Reg kSystemCore[] = {
    {"getDocumentsDirectory", getDocumentsDirectory},
    {"pathForFile", pathForFile},
    {"sendHttpRequest", sendHttpRequest},
    {"getHttpResponse", getHttpResponse},
    {nullptr, nullptr},
};

int forgetHttpOwner(lua_State* L) {
  ZRHttpForgetOwner(L);
  return 0;
}

// Responses and unfinished requests of this state are dropped when it closes, so that none reaches a state that
// no longer exists or a later one that happens to share its address.
void markHttpOwner(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kHttpOwnerKey);
  bool marked = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (marked) return;
  lua_newuserdata(L, 1);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, forgetHttpOwner);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, kHttpOwnerKey);
}

// Everything up to and including the last "/"; "/" when there is none; "" for no directory.
std::string directoryPart(const char* saveDir) {
  if (!saveDir) return {};
  std::string path = saveDir;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "/" : path.substr(0, slash + 1);
}

}  // namespace

void luaregister_system_core(lua_State* L, const char* saveDir) {
  markHttpOwner(L);
  std::string directory = directoryPart(saveDir);
  lua_pushlstring(L, directory.data(), directory.size());
  luaL_openlib(L, "system.core", kSystemCore, 1);
  lua_pop(L, 1);
}
