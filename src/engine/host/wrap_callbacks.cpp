// The script library `callbacks`: the host callbacks of the engine state, the external-function bridge, the
// state's random generator and the scripts' log lines.
#include <algorithm>

#include "ZRHostLibraries.h"
#include "ZRLog.h"
#include "ZRLuaBind.h"
#include "ZRRandom.h"

namespace {

using HostCallback = void (*)(void*);

int callHost(lua_State* L, HostCallback ZRCallbackInfo::*callback) {
  ZR_State* state = zr::lua::upvalueState(L);
  if (state && state->callbacks.*callback) (state->callbacks.*callback)(state->callbacks.userData);
  return 0;
}

int loadingWillStart(lua_State* L) { return callHost(L, &ZRCallbackInfo::loadingWillStart); }
int loadingWillEnd(lua_State* L) { return callHost(L, &ZRCallbackInfo::loadingWillEnd); }
int gameDidEnd(lua_State* L) { return callHost(L, &ZRCallbackInfo::gameDidEnd); }

// The bridge works on the state's Lua thread. For the length of the call that is the thread that called, so a
// call made from a coroutine reads its arguments from, and leaves its results on, the coroutine's own stack
// instead of the suspended main thread's.
class CallingThread {
 public:
  CallingThread(ZR_State* state, lua_State* L) : m_state(state), m_saved(state->luaState) { state->luaState = L; }
  ~CallingThread() { m_state->luaState = m_saved; }
  CallingThread(const CallingThread&) = delete;
  CallingThread& operator=(const CallingThread&) = delete;

 private:
  ZR_State* m_state;
  lua_State* m_saved;
};

int callExternalFunction(lua_State* L) {
  ZR_State* state = zr::lua::upvalueState(L);
  if (!state || !state->callbacks.callExternalFunction) return 0;
  int32_t count;
  {
    CallingThread thread(state, L);
    count = state->callbacks.callExternalFunction(state->callbacks.externalFunctionUserData, state);
  }
  // Never more results than the stack holds (most operations give none).
  return count <= 0 ? 0 : std::min<int32_t>(count, lua_gettop(L));
}

int setRandomSeed(lua_State* L) {
  ZR_State* state = zr::lua::upvalueState(L);
  if (state && state->random) state->random->seed(static_cast<int32_t>(zr::lua::integerArg(L, 1)));
  return 0;
}

int getRandomNumber(lua_State* L) {
  ZR_State* state = zr::lua::upvalueState(L);
  auto low = static_cast<int32_t>(zr::lua::integerArg(L, 2));
  auto high = static_cast<int32_t>(zr::lua::integerArg(L, 1));
  // Reversed bounds would wrap the range to any 32-bit value; draw from the same interval instead.
  if (low > high) std::swap(low, high);
  lua_pushinteger(L, state && state->random ? state->random->draw(low, high) : low);
  return 1;
}

const char* printable(const char* text) { return text ? text : "(null)"; }

int logLuaMessage(lua_State* L) {
  LOGD("ZRLuaEngine", "%s", printable(zr::lua::textArg(L, 1)));
  return 0;
}

int logLuaError(lua_State* L) {
  LOGE("ZRLuaEngine", "%s", printable(zr::lua::textArg(L, 1)));
  return 0;
}

int sceneWillStart(lua_State* L) {
  LOGD("ZRLuaEngine", "wrap_sceneWillStart: %s - %s", printable(zr::lua::textArg(L, 2)),
       printable(zr::lua::textArg(L, 1)));
  return 0;
}

}  // namespace

const luaL_Reg kZRCallbacksFunctions[] = {
    {"loadingWillStart", loadingWillStart},
    {"loadingWillEnd", loadingWillEnd},
    {"gameDidEnd", gameDidEnd},
    {"callExternalFunction", callExternalFunction},
    {"setRandomSeed", setRandomSeed},
    {"getRandomNumber", getRandomNumber},
    {"logLuaMessage", logLuaMessage},
    {"logLuaError", logLuaError},
    {"sceneWillStart", sceneWillStart},
    {nullptr, nullptr},
};
