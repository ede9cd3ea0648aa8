/*
 * Tests the life cycle of a ZR_State and the native helpers it installs. A new state keeps itself
 * at registry slot 1, interned string references, zeroed global references, a light-userdata table
 * factory and NativeDebugTrace. Destroying it runs shutdownEngine once with the factory global
 * already gone, and every reference is released before the Lua state closes, which is observed
 * through the g_zrBeforeLuaClose hook. NativeDebugTrace joins its arguments, cuts off at its
 * buffer and lets tostring errors propagate, and the panic handler logs before the process ends.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <thread>

#include "TestSupport.h"
#include "ZREngine.h"
#include "ZRStateInternal.h"

using zrtest::Engine;
using zrtest::LogCapture;

namespace {

// Any non-string, non-number registry value reads as "".
std::string registryString(lua_State* L, int reference) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
  std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  return text;
}

}  // namespace

TEST(EngineState, NewStateHoldsItselfAtReferenceOneAndItsGlobals) {
  ZR_State* state = ZR_NewState();
  ASSERT_NE(state, nullptr);
  lua_State* L = state->luaState;

  lua_rawgeti(L, LUA_REGISTRYINDEX, 1);
  EXPECT_EQ(lua_type(L, -1), LUA_TLIGHTUSERDATA);
  EXPECT_EQ(lua_touserdata(L, -1), state);
  lua_pop(L, 1);

  EXPECT_EQ(registryString(L, state->strings.game), "game");
  EXPECT_EQ(registryString(L, state->strings.resolution), "resolution");
  EXPECT_EQ(registryString(L, state->strings.networkEnabled), "networkEnabled");
  EXPECT_EQ(registryString(L, state->strings.resolutionIndependence), "resolutionIndependence");
  // Global references are still 0 because ZR_Init has not run on this state.
  EXPECT_EQ(state->globals.touchDown, 0);
  EXPECT_EQ(state->globals.__lightuserdata_to_userdata, 0);

  lua_getglobal(L, "__tablefactory");
  EXPECT_EQ(lua_type(L, -1), LUA_TLIGHTUSERDATA);
  EXPECT_EQ(lua_touserdata(L, -1), static_cast<void*>(state->tableFactory));
  lua_getglobal(L, "NativeDebugTrace");
  EXPECT_TRUE(lua_iscfunction(L, -1));
  lua_pop(L, 2);
  EXPECT_EQ(lua_gettop(L), 0);
  ZR_DestroyState(state);
}

// What ZR_DestroyState leaves for the last look before the Lua state closes.
struct Teardown {
  // Static so that `record`, a plain function pointer for the hook, can store into it.
  static inline std::vector<int32_t> references;
  static void record(ZR_State* state) {
    references.clear();
    // Treats the globals and strings structs as packed arrays of int32_t references, which yields
    // the 20 entries asserted below.
    auto* globals = reinterpret_cast<int32_t*>(&state->globals);
    auto* strings = reinterpret_cast<int32_t*>(&state->strings);
    references.assign(globals, globals + sizeof(state->globals) / sizeof(int32_t));
    references.insert(references.end(), strings, strings + sizeof(state->strings) / sizeof(int32_t));
  }
};

// The script's shutdownEngine writes its call count and the type of __tablefactory to a file. "1
// nil" means it ran once and that the global had been cleared first, even though the script had
// put its own table there. At the hook, each reference must already be -2 (LUA_NOREF).
TEST(EngineState, DestroyRunsShutdownOnceWithoutTheFactoryAndReleasesEveryReference) {
  zrtest::TempDir bundle;
  bundle.write("engine.lua", R"(
    function shutdownEngine()
      shutdownCalls = (shutdownCalls or 0) + 1
      local f = io.open(os.getenv("ZR_SHUTDOWN_FILE"), "w")
      f:write(tostring(shutdownCalls), " ", type(__tablefactory))
      f:close()
    end
    __tablefactory = { "a script's own value must not be deleted as a factory" }
    function initEngine() end
  )");
  std::string marker = bundle.str() + "/shutdown.txt";
  setenv("ZR_SHUTDOWN_FILE", marker.c_str(), 1);
  ZR_State* state = ZR_NewState();
  ZR_Init(state, bundle.str().c_str(), nullptr);
  // A non-zero reference shows ZR_Init ran its capture, so the teardown check starts from filled
  // references.
  ASSERT_NE(state->globals.touchDown, 0);

  // The hook is set only around this destroy and cleared at once, so other states are not
  // recorded.
  g_zrBeforeLuaClose = &Teardown::record;
  ZR_DestroyState(state);
  g_zrBeforeLuaClose = nullptr;

  EXPECT_EQ(zrtest::readFile(marker), "1 nil");
  ASSERT_EQ(Teardown::references.size(), 20u);
  for (int32_t reference : Teardown::references) EXPECT_EQ(reference, -2);
}

TEST(EngineState, ShutdownErrorsAreDropped) {
  LogCapture log;
  ZR_State* state = ZR_NewState();
  zrtest::TempDir bundle;
  bundle.write("engine.lua", "function initEngine() end function shutdownEngine() error('late') end");
  ZR_Init(state, bundle.str().c_str(), nullptr);
  // Drops the init lines, so only output from the destroy is checked.
  log.clear();
  ZR_DestroyState(state);
  EXPECT_EQ(log.text(), "");
}

// Arguments are joined with single spaces after "Lua: ", and nil prints as "nil". No arguments
// means no line at all. A __tostring that returns a non-string shows as "(null)". Percent signs
// pass through literally.
TEST(EngineState, NativeDebugTraceJoinsItsArguments) {
  Engine engine("function initEngine() end");
  struct Case {
    const char* call;
    std::vector<std::string> lines;
  } cases[] = {
      {"NativeDebugTrace('a', 1, true)", {"Lua: a 1 true"}},
      {"NativeDebugTrace(7)", {"Lua: 7"}},
      {"NativeDebugTrace()", {}},
      {"NativeDebugTrace(nil, nil)", {"Lua: nil nil"}},
      {"NativeDebugTrace(setmetatable({}, {__tostring = function() return {} end}), 'x')", {"Lua: (null) x"}},
      {"NativeDebugTrace('100%d %s %n')", {"Lua: 100%d %s %n"}},
  };
  for (const auto& c : cases) {
    LogCapture log;
    engine.run(c.call);
    EXPECT_EQ(log.lines(), c.lines) << c.call;
  }
}

TEST(EngineState, NativeDebugTraceStopsBeforeTheBufferEnds) {
  Engine engine("function initEngine() end");
  LogCapture log;
  // The trailing 'c' is dropped as well, although it would fit on its own.
  engine.run("NativeDebugTrace(string.rep('a', 3000), string.rep('b', 3000), 'c')");
  ASSERT_EQ(log.lines().size(), 1u);
  // The second piece would pass byte 4094: it and everything after it are left out, the space before it stays.
  EXPECT_EQ(log.lines()[0], "Lua: " + std::string(3000, 'a') + " ");
}

// An erroring __tostring propagates to the caller instead of being logged, so pcall reports false.
TEST(EngineState, NativeDebugTraceLetsTostringErrorsReachTheCaller) {
  Engine engine("function initEngine() end");
  EXPECT_EQ(engine.eval("pcall(NativeDebugTrace, setmetatable({}, {__tostring = function() error('no') end}), 1)"),
            "false");
}

TEST(EngineStateDeathTest, PanicLogsAndEndsTheProcess) {
  // On a thread of its own no C++ handler stands above the error, as in the player's own frames.
  EXPECT_EXIT(std::thread([] {
                ZR_State* state = ZR_NewState();
                lua_pushstring(state->luaState, "out of every protected call");
                // lua_error outside any protected call goes to the panic function.
                lua_error(state->luaState);
              }).join(),
              testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST(EngineState, PanicHandlerLine) {
  // The death test above cannot see the line (the child's output is not captured by the sink); check it here.
  ZR_State* state = ZR_NewState();
  LogCapture log;
  lua_State* L = state->luaState;
  lua_pushstring(L, "bad");
  // lua_atpanic returns the installed handler, so it can be called directly here and put back
  // afterwards.
  lua_CFunction panic = lua_atpanic(L, nullptr);
  panic(L);
  EXPECT_EQ(log.text(), "Lua : Lua Panic: bad\n");
  lua_atpanic(L, panic);
  // Removes the "bad" string before the state is destroyed.
  lua_settop(L, 0);
  ZR_DestroyState(state);
}

TEST(EngineState, FileOpenBehavesLikeFopen) {
  zrtest::TempDir dir;
  std::string path = dir.write("a.txt", "abc");
  FILE* file = zr_fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char buffer[4] = {};
  EXPECT_EQ(fread(buffer, 1, 3, file), 3u);
  EXPECT_STREQ(buffer, "abc");
  fclose(file);
  // Cleared first, so the check below sees only the errno set by zr_fopen.
  errno = 0;
  EXPECT_EQ(zr_fopen((dir.str() + "/missing").c_str(), "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}
