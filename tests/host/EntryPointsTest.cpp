/*
 * Tests that each native entry point calls its script function with the right arguments, logs
 * failures in its own way and leaves the Lua stack as it found it. kRecordingScript installs
 * recorders that append a text description of their arguments to CALLS and raise when the global
 * FAIL names them. entryCases pairs each entry point with a call, the expected recorded text and
 * the report line expected after a failure, and the first two tests run every case both ways.
 * Further tests cover external-event arrays, joystick result truth, orientation results, scene
 * changes without a game table, the controller proxy, null states and nested calls from native
 * code.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>

#include "TestSupport.h"
#include "ZREngine.h"
#include "ZRGameControllerProxy.h"

using zrtest::Engine;
using zrtest::LogCapture;

namespace {

// Every script function records what it was given as "name(type:value,...)".
const char* kRecordingScript = R"lua(
  CALLS = {}
  local function describe(v)
    if type(v) == "table" then
      local parts = {}
      for i = 1, #v do parts[i] = tostring(v[i]) end
      return "table:[" .. table.concat(parts, "|") .. "]"
    end
    return type(v) .. ":" .. tostring(v)
  end
  local function recorder(name, result)
    return function(...)
      local args = {}
      for i = 1, select("#", ...) do args[i] = describe((select(i, ...))) end
      CALLS[#CALLS + 1] = name .. "(" .. table.concat(args, ",") .. ")"
      if FAIL == name then error("failed in " .. name, 0) end
      return result
    end
  end
  for _, name in ipairs({"update", "play", "stop", "systemInitiatedPause", "behaviorInitiatedPause",
                         "touchDown", "touchMoved", "touchUp", "touchCancel", "mouseUp", "accelerated",
                         "deviceOrientationChanged", "setVolume", "raiseExternalEvent",
                         "joystickConnectedChanged", "joystickButtonChanged", "joystickAnalogAxisChanged"}) do
    _G[name] = recorder(name, true)
  end
  getInterfaceOrientation = recorder("getInterfaceOrientation", 3)
  game = { setNeedsToChangeScene = recorder("setNeedsToChangeScene") }
  function initEngine() end
)lua";

// reportLine comes in three forms: empty for entry points that log only the handler line, "Lua
// Error  : ..." with two spaces, or the ZREngine report line.
struct EntryCase {
  const char* script;  // the script function reached
  std::function<void(ZR_State*)> call;
  std::string recorded;     // what the script was given
  std::string reportLine;   // the entry point's own line after a failure ("" for none)
};

// Argument order is part of what is tested. For example, ZR_TouchDown(s, 3, 2, 10.5, 20) reaches
// the script as (10.5, 20, 3, 2), ZR_SetDeviceOrientation's 7 arrives as true, and
// ZR_SetShouldChangeToScene passes the game table as self followed by false.
std::vector<EntryCase> entryCases() {
  const std::string report = "ZREngine : (ZR_Report_Error) Lua Error: failed in ";
  return {
      {"update", [](ZR_State* s) { ZR_Update(s, 0.25); }, "update(number:0.25)", "Lua Error  : failed in update"},
      {"play", [](ZR_State* s) { ZR_Play(s); }, "play()", ""},
      {"stop", [](ZR_State* s) { ZR_Stop(s); }, "stop()", ""},
      {"systemInitiatedPause", [](ZR_State* s) { ZR_SystemInitiatedPause(s); }, "systemInitiatedPause()", ""},
      {"behaviorInitiatedPause", [](ZR_State* s) { ZR_BehaviorInitiatedPause(s); }, "behaviorInitiatedPause()", ""},
      {"touchDown", [](ZR_State* s) { ZR_TouchDown(s, 3, 2, 10.5, 20); },
       "touchDown(number:10.5,number:20,number:3,number:2)", "Lua Error : failed in touchDown"},
      {"touchMoved", [](ZR_State* s) { ZR_TouchMoved(s, 4, 1, 2); }, "touchMoved(number:1,number:2,number:4)", ""},
      {"touchUp", [](ZR_State* s) { ZR_TouchUp(s, 5, 0, 7, 8); }, "touchUp(number:7,number:8,number:5,number:0)",
       ""},
      {"touchCancel", [](ZR_State* s) { ZR_TouchCancel(s); }, "touchCancel()", ""},
      {"mouseUp", [](ZR_State* s) { ZR_MouseUp(s, 0, 0); }, "mouseUp(number:0,number:0)", ""},
      {"accelerated", [](ZR_State* s) { ZR_Accelerated(s, 0.5, -1, 0); },
       "accelerated(number:0.5,number:-1,number:0)", ""},
      {"deviceOrientationChanged", [](ZR_State* s) { ZR_SetDeviceOrientation(s, 2, 7); },
       "deviceOrientationChanged(number:2,boolean:true)", report + "deviceOrientationChanged"},
      {"setVolume", [](ZR_State* s) { ZR_SetVolume(s, 0.5f); }, "setVolume(number:0.5)", report + "setVolume"},
      {"getInterfaceOrientation", [](ZR_State* s) { ZR_GetInterfaceOrientation(s); }, "getInterfaceOrientation()",
       report + "getInterfaceOrientation"},
      {"setNeedsToChangeScene", [](ZR_State* s) { ZR_SetShouldChangeToScene(s, "menu"); },
       "setNeedsToChangeScene(table:[],string:menu,boolean:false)", report + "setNeedsToChangeScene"},
      {"raiseExternalEvent",
       [](ZR_State* s) {
         const char* values[] = {"a", "b"};
         ZR_RaiseExternalEvent(s, "InAppRestore", values, 2);
       },
       "raiseExternalEvent(string:InAppRestore,table:[a|b])", report + "raiseExternalEvent"},
      {"joystickConnectedChanged", [](ZR_State* s) { ZR_JoystickConnectedChanged(s, "player1", 1, "pad", 7, 9); },
       "joystickConnectedChanged(string:player1,boolean:true,string:pad,number:7,number:9)",
       "Lua Error  : failed in joystickConnectedChanged"},
      {"joystickButtonChanged", [](ZR_State* s) { ZR_JoystickButtonChanged(s, "player2", "A", 0); },
       "joystickButtonChanged(string:player2,string:A,boolean:false)", "Lua Error  : failed in joystickButtonChanged"},
      {"joystickAnalogAxisChanged", [](ZR_State* s) { ZR_JoystickAnalogChanged(s, "player1", "X", 0.25f); },
       "joystickAnalogAxisChanged(string:player1,string:X,number:0.25)",
       "Lua Error  : failed in joystickAnalogAxisChanged"},
  };
}

}  // namespace

// The sentinel 42 below the call must survive, and a successful call must log nothing.
TEST(EntryPoints, EachCallsItsScriptFunctionWithItsArguments) {
  for (const auto& c : entryCases()) {
    Engine engine(kRecordingScript);
    lua_pushinteger(engine.L(), 42);
    LogCapture log;
    c.call(engine.state());
    EXPECT_EQ(engine.eval("table.concat(CALLS, ';')"), c.recorded) << c.script;
    EXPECT_EQ(log.text(), "") << c.script;
    ASSERT_EQ(lua_gettop(engine.L()), 1) << c.script;
    EXPECT_EQ(lua_tointeger(engine.L(), 1), 42);
  }
}

// The first line is the handler's, possibly followed by a traceback. The case's report line
// follows only when one is expected, and nothing else may be logged.
TEST(EntryPoints, AFailingScriptIsLoggedUnderTheEntryPointsTagAndDropped) {
  for (const auto& c : entryCases()) {
    Engine engine(kRecordingScript);
    engine.run(std::string("FAIL = '") + c.script + "'");
    lua_pushinteger(engine.L(), 42);
    LogCapture log;
    c.call(engine.state());
    ASSERT_GE(log.lines().size(), 1u) << c.script;
    EXPECT_EQ(log.lines()[0].rfind("Lua : Lua Error: failed in " + std::string(c.script), 0), 0u) << log.text();
    std::vector<std::string> expected = {log.lines()[0]};
    if (!c.reportLine.empty()) expected.push_back(c.reportLine);
    EXPECT_EQ(log.lines(), expected) << c.script;
    ASSERT_EQ(lua_gettop(engine.L()), 1) << c.script;
  }
}

// One thousand failures must not grow the stack. Each must log a line with the percent signs kept
// literally.
TEST(EntryPoints, ThousandFailingFramesLeaveTheStackAsItWas) {
  Engine engine("function initEngine() end function update() error('50%s%n%d', 0) end");
  LogCapture log;
  for (int i = 0; i < 1000; ++i) ZR_Update(engine.state(), 1.0 / 60);
  EXPECT_EQ(lua_gettop(engine.L()), 0);
  EXPECT_EQ(log.count("Lua Error  : 50%s%n%d"), 1000u);
}

// A null array gives an empty table even when the count is 3, and a null entry adds nothing to the
// table.
TEST(EntryPoints, ExternalEventsWithoutValues) {
  Engine engine(kRecordingScript);
  ZR_RaiseExternalEvent(engine.state(), "AppHibernateStart", nullptr, 0);
  ZR_RaiseExternalEvent(engine.state(), "NoArray", nullptr, 3);  // a count with no array reads nothing
  const char* withNull[] = {"x", nullptr};
  ZR_RaiseExternalEvent(engine.state(), "Holes", withNull, 2);
  EXPECT_EQ(engine.eval("table.concat(CALLS, ';')"),
            "raiseExternalEvent(string:AppHibernateStart,table:[]);raiseExternalEvent(string:NoArray,table:[]);"
            "raiseExternalEvent(string:Holes,table:[x])");
}

// With lengths, an embedded zero byte and 0xff are kept and an empty string stays an entry. A null
// entry, whatever its length, adds nothing, so SEEN has 2 entries.
TEST(EntryPoints, ExternalEventValuesWithLengthsKeepEveryByte) {
  Engine engine("function initEngine() end function raiseExternalEvent(name, values) SEEN = values end");
  const char bytes[] = {'a', '\0', 'b', '\xff'};
  const char* values[] = {bytes, "", nullptr};
  const size_t lengths[] = {sizeof bytes, 0, 7};
  ZR_RaiseExternalEventWithLengths(engine.state(), "Typed", values, lengths, 3);
  EXPECT_EQ(engine.eval("table.concat({SEEN[1]:byte(1, -1)}, ',') .. ' ' .. #SEEN[2] .. ' ' .. #SEEN"),
            "97,0,98,255 0 2");
}

// The result is Lua truthiness: nil and false give false, while 0 and 'x' give true. A raised
// error also gives false.
TEST(EntryPoints, JoystickResultsAreTheirTruth) {
  struct Case {
    const char* result;
    bool truth;
  } cases[] = {{"nil", false}, {"false", false}, {"0", true}, {"'x'", true}, {"error('no')", false}};
  for (const auto& c : cases) {
    Engine engine(std::string("function initEngine() end function joystickButtonChanged() return ") + c.result +
                  " end");
    LogCapture log;
    EXPECT_EQ(ZR_JoystickButtonChanged(engine.state(), "player1", "A", 1), c.truth) << c.result;
    EXPECT_EQ(lua_gettop(engine.L()), 0);
  }
}

// A missing function or a non-number result gives 0, and 2.7 gives 2, a truncation rather than
// rounding.
TEST(EntryPoints, InterfaceOrientationResults) {
  struct Case {
    const char* definition;
    int32_t orientation;
  } cases[] = {{"", 0}, {"function getInterfaceOrientation() return 3 end", 3},
               {"function getInterfaceOrientation() return 2.7 end", 2},
               {"function getInterfaceOrientation() return 'x' end", 0}};
  for (const auto& c : cases) {
    Engine engine(std::string("function initEngine() end ") + c.definition);
    LogCapture log;
    EXPECT_EQ(ZR_GetInterfaceOrientation(engine.state()), c.orientation) << c.definition;
  }
}

// Without a game table nothing is called and nothing is logged.
TEST(EntryPoints, SceneChangeNeedsAGameTable) {
  Engine engine("function initEngine() end");
  LogCapture log;
  ZR_SetShouldChangeToScene(engine.state(), "menu");
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(lua_gettop(engine.L()), 0);
}

namespace {

// Its update raises a joystick event into the state, so the order recorded in CALLS shows when the
// proxy is drained relative to the script's update.
struct RecordingProxy : ZRGameControllerProxy {
  std::vector<std::string> calls;
  void startListening() override { calls.push_back("start"); }
  void stopListening() override { calls.push_back("stop"); }
  void update(ZR_State* state) override {
    calls.push_back("update");
    ZR_JoystickButtonChanged(state, "player1", "A", 1);
  }
};

}  // namespace

// Listening starts even when the script's play fails, and the proxy's update runs before the
// script's update: CALLS[1] is the failed play. Calls with a null state reach neither the proxy
// nor a script, and the previous proxy is restored after the engine is gone.
TEST(EntryPoints, ControllerProxyIsStartedStoppedAndDrainedBeforeUpdate) {
  RecordingProxy proxy;
  ZRGameControllerProxy* previous = ZRGetGameControllerProxy();
  ZRSetGameControllerProxy(&proxy);
  {
    Engine engine(kRecordingScript);
    engine.run("FAIL = 'play'");
    LogCapture log;
    ZR_Play(engine.state());  // started even when play fails
    ZR_Update(engine.state(), 0.5);
    ZR_Stop(engine.state());
    ZR_Play(nullptr);
    ZR_Stop(nullptr);
    EXPECT_EQ(proxy.calls, (std::vector<std::string>{"start", "update", "stop"}));
    EXPECT_EQ(engine.eval("CALLS[2] .. ';' .. CALLS[3]"),
              "joystickButtonChanged(string:player1,string:A,boolean:true);update(number:0.5)");
  }
  ZRSetGameControllerProxy(previous);
}

// A null state does nothing and returns the neutral values 0 and false.
TEST(EntryPoints, NullStateDoesNothing) {
  ZR_Update(nullptr, 1);
  ZR_SystemInitiatedPause(nullptr);
  ZR_BehaviorInitiatedPause(nullptr);
  ZR_TouchDown(nullptr, 1, 1, 0, 0);
  ZR_RaiseExternalEvent(nullptr, "x", nullptr, 0);
  EXPECT_EQ(ZR_GetInterfaceOrientation(nullptr), 0);
  EXPECT_FALSE(ZR_JoystickAnalogChanged(nullptr, "p", "x", 0));
  EXPECT_FALSE(ZR_isGameReady(nullptr));
}

// The nested raise must not disturb arguments 1 to 3 of the native call that is still running, so
// RESULT is "abc".
TEST(EntryPoints, NestedCallsFromNativeCodeKeepTheCallersArguments) {
  // A native function called by a script raises an event into the same state, as a plug-in callback would.
  Engine engine(R"(
    function initEngine() end
    function raiseExternalEvent(name) SEEN = name end
    function loadInitialScene() RESULT = nativeRaise("a", "b", "c") end
  )");
  // Static because a capturing lambda cannot convert to lua_CFunction.
  static ZR_State* state = engine.state();
  lua_pushcfunction(engine.L(), [](lua_State* L) -> int {
    ZR_RaiseExternalEvent(state, "Nested", nullptr, 0);
    lua_pushstring(L, (std::string(lua_tostring(L, 1)) + lua_tostring(L, 2) + lua_tostring(L, 3)).c_str());
    return 1;
  });
  lua_setglobal(engine.L(), "nativeRaise");
  ZR_LoadInitialScene(engine.state());
  EXPECT_EQ(engine.eval("SEEN"), "Nested");
  EXPECT_EQ(engine.eval("RESULT"), "abc");
}
