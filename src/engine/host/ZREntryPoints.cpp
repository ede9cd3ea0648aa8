/*
 * Forwards the host's frame, life-cycle, input and device events into the script state. Each event
 * either fetches a global by name, or pushes a function held as a registry reference in
 * state->globals, then pushes its arguments with a lambda and runs the call through ZRCallScript
 * with a report mode and tag. Every entry point first checks that the state is ready. Calls that
 * want a result read and pop it only when the status is 0; joystick events return its truth.
 */
#include <lua.hpp>

#include "ZRGameControllerProxy.h"
#include "ZRLuaCall.h"
#include "ZRScriptInterface.h"

namespace {

// Calls the global `name` with the arguments pushed by `pushArgs`.
template <class PushArgs>
int callByName(ZR_State* state, const char* name, int nargs, int nresults, ZRReport report, const char* tag,
               PushArgs pushArgs) {
  lua_State* L = state->luaState;
  // The function is pushed before the arguments, so nargs must equal the number of values pushArgs
  // pushes.
  lua_getglobal(L, name);
  pushArgs(L);
  // Callers treat only a status of 0 as success.
  return ZRCallScript(L, nargs, nresults, report, tag);
}

int callByName(ZR_State* state, const char* name, ZRReport report = ZRReport::None) {
  return callByName(state, name, 0, 0, report, nullptr, [](lua_State*) {});
}

// Calls the value of a captured global reference.
template <class PushArgs>
void callByReference(ZR_State* state, int32_t reference, int nargs, ZRReport report, const char* tag,
                     PushArgs pushArgs) {
  lua_State* L = state->luaState;
  lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
  pushArgs(L);
  ZRCallScript(L, nargs, 0, report, tag);
}

void callByReference(ZR_State* state, int32_t reference) {
  callByReference(state, reference, 0, ZRReport::None, nullptr, [](lua_State*) {});
}

// touchDown and touchUp: (x, y, id, count).
void callTouch(ZR_State* state, int32_t reference, int64_t touchId, int64_t touchCount, double x, double y,
               ZRReport report, const char* tag) {
  callByReference(state, reference, 4, report, tag, [&](lua_State* L) {
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushinteger(L, touchId);
    lua_pushinteger(L, touchCount);
  });
}

// A null state, or one without a Lua state, makes every entry point do nothing.
bool ready(ZR_State* state) { return state && state->luaState; }

// The truth of a joystick callback's one result, false after an error.
template <class PushArgs>
bool callJoystick(ZR_State* state, const char* name, int nargs, PushArgs pushArgs) {
  if (!ready(state)) return false;
  // With a nonzero status no result is read or popped.
  if (callByName(state, name, nargs, 1, ZRReport::Message, "Lua Error ", pushArgs) != 0) return false;
  // lua_toboolean makes nil and false false and every other value true, so a callback that returns
  // nothing reports false.
  bool truth = lua_toboolean(state->luaState, -1) != 0;
  lua_pop(state->luaState, 1);
  return truth;
}

}  // namespace

extern "C" void ZR_Update(ZR_State* state, double seconds) {
  if (!ready(state)) return;
  // The controller proxy updates first, so the script's update for this frame runs after it.
  if (ZRGameControllerProxy* proxy = ZRGetGameControllerProxy()) proxy->update(state);
  callByName(state, zr::script::update, 1, 0, ZRReport::Message, "Lua Error ",
             [seconds](lua_State* L) { lua_pushnumber(L, seconds); });
}

extern "C" void ZR_Play(ZR_State* state) {
  if (!ready(state)) return;
  // Listening starts only after the script's play call returns, and in ZR_Stop it stops only after
  // the stop call, whatever the call's status.
  callByName(state, zr::script::play);
  if (ZRGameControllerProxy* proxy = ZRGetGameControllerProxy()) proxy->startListening();
}

extern "C" void ZR_Stop(ZR_State* state) {
  if (!ready(state)) return;
  callByName(state, zr::script::stop);
  if (ZRGameControllerProxy* proxy = ZRGetGameControllerProxy()) proxy->stopListening();
}

extern "C" void ZR_SystemInitiatedPause(ZR_State* state) {
  if (ready(state)) callByName(state, zr::script::systemInitiatedPause);
}

extern "C" void ZR_BehaviorInitiatedPause(ZR_State* state) {
  if (ready(state)) callByName(state, zr::script::behaviorInitiatedPause);
}

extern "C" void ZR_TouchDown(ZR_State* state, int64_t touchId, int64_t touchCount, double x, double y) {
  // Touch-down errors are reported as messages, while touch-up passes ZRReport::None.
  if (ready(state)) callTouch(state, state->globals.touchDown, touchId, touchCount, x, y, ZRReport::Message, "Lua Error");
}

extern "C" void ZR_TouchMoved(ZR_State* state, int64_t touchId, double x, double y) {
  if (!ready(state)) return;
  // Moves carry no touch count, so there are three arguments: x, y and the id.
  callByReference(state, state->globals.touchMoved, 3, ZRReport::None, nullptr, [&](lua_State* L) {
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushinteger(L, touchId);
  });
}

extern "C" void ZR_TouchUp(ZR_State* state, int64_t touchId, int64_t touchCount, double x, double y) {
  if (ready(state)) callTouch(state, state->globals.touchUp, touchId, touchCount, x, y, ZRReport::None, nullptr);
}

extern "C" void ZR_TouchCancel(ZR_State* state) {
  if (ready(state)) callByReference(state, state->globals.touchCancel);
}

extern "C" void ZR_MouseUp(ZR_State* state, double x, double y) {
  if (!ready(state)) return;
  callByReference(state, state->globals.mouseUp, 2, ZRReport::None, nullptr, [&](lua_State* L) {
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
  });
}

extern "C" void ZR_Accelerated(ZR_State* state, double x, double y, double z) {
  if (!ready(state)) return;
  callByReference(state, state->globals.accelerated, 3, ZRReport::None, nullptr, [&](lua_State* L) {
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushnumber(L, z);
  });
}

extern "C" void ZR_SetDeviceOrientation(ZR_State* state, uint32_t orientation, int32_t flag) {
  if (!ready(state)) return;
  callByName(state, zr::script::deviceOrientationChanged, 2, 0, ZRReport::ReportError, nullptr, [&](lua_State* L) {
    lua_pushinteger(L, orientation);
    lua_pushboolean(L, flag != 0);
  });
}

extern "C" int32_t ZR_GetInterfaceOrientation(ZR_State* state) {
  if (!ready(state)) return 0;
  // A failed call returns 0 without reading or popping a result.
  if (callByName(state, zr::script::getInterfaceOrientation, 0, 1, ZRReport::ReportError, nullptr, [](lua_State*) {}) != 0)
    return 0;
  // lua_tointeger gives 0 for a result that is not a number, and the value is narrowed to 32 bits.
  auto orientation = static_cast<int32_t>(lua_tointeger(state->luaState, -1));
  lua_pop(state->luaState, 1);
  return orientation;
}

extern "C" void ZR_SetVolume(ZR_State* state, float volume) {
  if (!ready(state)) return;
  callByName(state, zr::script::setVolume, 1, 0, ZRReport::ReportError, nullptr,
             [volume](lua_State* L) { lua_pushnumber(L, volume); });
}

extern "C" void ZR_SetShouldChangeToScene(ZR_State* state, const char* sceneName) {
  if (!ready(state)) return;
  lua_State* L = state->luaState;
  // The game global must be a table; anything else is popped and the scene change is dropped.
  lua_getglobal(L, zr::script::game);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  // The table stays under the scene name and false, which are the call's two arguments.
  lua_pushstring(L, sceneName);
  lua_pushboolean(L, 0);
  ZRCallMethod(L, zr::script::setNeedsToChangeScene, 2, 0);
}

extern "C" void ZR_RaiseExternalEvent(ZR_State* state, const char* eventName, const char** values, int32_t count) {
  ZR_RaiseExternalEventWithLengths(state, eventName, values, nullptr, count);
}

// Without lengths each value is read up to its NUL byte.
extern "C" void ZR_RaiseExternalEventWithLengths(ZR_State* state, const char* eventName, const char* const* values,
                                                 const size_t* lengths, int32_t count) {
  if (!ready(state)) return;
  // A null array or a negative count sends an empty table instead of reading any values.
  if (!values || count < 0) count = 0;  // no array to read
  callByReference(state, state->globals.raiseExternalEvent, 2, ZRReport::ReportError, nullptr, [&](lua_State* L) {
    lua_pushstring(L, eventName);
    // The table is presized to count array slots and filled at 1-based indexes, so values[0]
    // becomes t[1].
    lua_createtable(L, count, 0);
    for (int32_t i = 0; i < count; ++i) {
      // With lengths given, a non-null entry is pushed with its exact byte count; for example,
      // "a\0b" with length 3 reaches the script as three bytes.
      if (lengths && values[i])
        lua_pushlstring(L, values[i], lengths[i]);
      else
        lua_pushstring(L, values[i]);  // a null entry becomes nil
      lua_rawseti(L, -2, i + 1);
    }
  });
}

extern "C" bool ZR_JoystickConnectedChanged(ZR_State* state, const char* player, int32_t connected,
                                            const char* deviceName, int32_t vendorId, int32_t productId) {
  // Five arguments: player, connected as a boolean, device name, vendor id and product id; a null
  // player or name pushes nil.
  return callJoystick(state, zr::script::joystickConnectedChanged, 5, [&](lua_State* L) {
    lua_pushstring(L, player);
    lua_pushboolean(L, connected != 0);
    lua_pushstring(L, deviceName);
    lua_pushinteger(L, vendorId);
    lua_pushinteger(L, productId);
  });
}

extern "C" bool ZR_JoystickButtonChanged(ZR_State* state, const char* player, const char* button, int32_t pressed) {
  return callJoystick(state, zr::script::joystickButtonChanged, 3, [&](lua_State* L) {
    lua_pushstring(L, player);
    lua_pushstring(L, button);
    lua_pushboolean(L, pressed != 0);
  });
}

extern "C" bool ZR_JoystickAnalogChanged(ZR_State* state, const char* player, const char* axis, float value) {
  return callJoystick(state, zr::script::joystickAnalogAxisChanged, 3, [&](lua_State* L) {
    lua_pushstring(L, player);
    lua_pushstring(L, axis);
    lua_pushnumber(L, value);
  });
}
