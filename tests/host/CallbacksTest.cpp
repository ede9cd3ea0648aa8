/*
 * Tests the callbacks library that scripts see: seeded random draws and how their arguments are
 * read, host hooks reached through the state's callback table with their user data, and the
 * external-function bridge's results, stack and thread. Every test builds its own engine from a
 * script with an empty initEngine, so only the library is exercised. Host behaviour is supplied by
 * setting function pointers on engine.state()->callbacks before the script runs.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "TestSupport.h"

namespace {

const char* const kEngine = "function initEngine() end";

// Runs `body` as a function and returns its result as text.
std::string call(zrtest::Engine& engine, const std::string& body) {
  return engine.eval("(function() " + body + " end)()");
}

// Builds a chunk that reseeds and then joins count draws with spaces, so one seed's sequence can
// be compared as one string.
std::string draws(const std::string& seed, const std::string& range, int count) {
  return "callbacks.setRandomSeed(" + seed + ") local t = {} for i = 1, " + std::to_string(count) +
         " do t[i] = callbacks.getRandomNumber(" + range + ") end return table.concat(t, ' ')";
}

TEST(CallbacksLibrary, RandomNumbersFollowTheEnginesDraw) {
  zrtest::Engine engine(kEngine);
  struct Case {
    std::string body;
    std::string expected;
  } cases[] = {
      {draws("42", "1, 6", 10), "4 5 3 5 5 2 3 3 3 5"},
      {draws("42", "0, 255", 5), "102 179 92 14 106"},
      // Equal bounds use no engine output.
      {"callbacks.setRandomSeed(42) return callbacks.getRandomNumber(5, 5) .. ' ' .. callbacks.getRandomNumber(1, 6)",
       "5 4"},
      {"callbacks.setRandomSeed(5489) local v for i = 1, 10000 do v = "
       "callbacks.getRandomNumber(-2147483648, 2147483647) end return v",
       "-171307301"},
      {draws("-1", "1, 100", 1), "36"},
      // Seeds are 32-bit patterns; arguments are counted back from the last one.
      {draws("4294967295", "1, 100", 1), "36"},
      {draws("'ignored', 42", "'x', 1, 6", 3), "4 5 3"},
      // Reversed bounds draw from the same interval.
      {draws("42", "6, 1", 3), "4 5 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(engine, c.body), c.expected) << c.body;
}

TEST(CallbacksLibrary, MissingRandomArgumentsReadAsZero) {
  zrtest::Engine engine(kEngine);
  // A missing seed behaves as seed 0.
  EXPECT_EQ(call(engine, draws("", "1, 6", 4)), call(engine, draws("0", "1, 6", 4)));
  // A single bound is read as the upper bound, with 0 as the lower.
  EXPECT_EQ(call(engine, draws("7", "6", 4)), call(engine, draws("7", "0, 6", 4)));
  EXPECT_EQ(call(engine, draws("7", "", 2)), "0 0");
  // Non-number arguments read as zero, so the range becomes (0, 0) and the draw is 0.
  EXPECT_EQ(call(engine, draws("7", "{}, 'x'", 1)), "0");
}

struct HostCalls {
  int loadingWillStart = 0;
  int loadingWillEnd = 0;
  int gameDidEnd = 0;
};

TEST(CallbacksLibrary, HostCallbacksReceiveTheirUserDataAndUnsetOnesAreSkipped) {
  zrtest::Engine engine(kEngine);
  const char* const names[] = {"loadingWillStart", "loadingWillEnd", "gameDidEnd", "callExternalFunction"};
  // Before any host function is set, each callback returns no values and does nothing.
  for (const char* name : names)
    EXPECT_EQ(engine.eval(std::string("select('#', callbacks.") + name + "('a', 1))"), "0") << name;

  HostCalls calls;
  auto& callbacks = engine.state()->callbacks;
  // All three hooks share one userData pointer, and each counts its own calls in the struct.
  callbacks.userData = &calls;
  callbacks.loadingWillStart = [](void* data) { ++static_cast<HostCalls*>(data)->loadingWillStart; };
  callbacks.loadingWillEnd = [](void* data) { ++static_cast<HostCalls*>(data)->loadingWillEnd; };
  callbacks.gameDidEnd = [](void* data) { ++static_cast<HostCalls*>(data)->gameDidEnd; };
  // The hooks return no values to the script, so the sum of the three counts is 0.
  EXPECT_EQ(call(engine, "return select('#', callbacks.loadingWillStart()) + select('#', callbacks.loadingWillEnd()) "
                         "+ select('#', callbacks.gameDidEnd())"),
            "0");
  EXPECT_EQ(calls.loadingWillStart, 1);
  EXPECT_EQ(calls.loadingWillEnd, 1);
  EXPECT_EQ(calls.gameDidEnd, 1);
}

// The bridge double: checks that the script's arguments are at 1..n of the state's thread, pushes "r1" and "r2"
// and answers with the count it was told to.
struct Bridge {
  int32_t answer = 2;
  std::string seen;
  lua_State* thread = nullptr;
};

int32_t bridge(void* data, ZR_State* state) {
  auto* self = static_cast<Bridge*>(data);
  lua_State* L = state->luaState;
  self->thread = L;
  self->seen.clear();
  // Non-string arguments are recorded as "?".
  for (int i = 1; i <= lua_gettop(L); ++i) self->seen += std::string(lua_isstring(L, i) ? lua_tostring(L, i) : "?") + ";";
  lua_pushstring(L, "r1");
  lua_pushstring(L, "r2");
  return self->answer;
}

TEST(CallbacksLibrary, ExternalFunctionReturnsWhatTheHostLeftClampedToTheStack) {
  zrtest::Engine engine(kEngine);
  Bridge host;
  engine.state()->callbacks.callExternalFunction = bridge;
  engine.state()->callbacks.externalFunctionUserData = &host;
  struct Case {
    int32_t answer;
    std::string results;
  } cases[] = {
      {2, "2 r1 r2"},
      {1, "1 r2"},
      {0, "0"},
      {-3, "0"},
      {99, "4 Track scene1 r1 r2"},  // never more than the stack holds
  };
  for (const auto& c : cases) {
    host.answer = c.answer;
    EXPECT_EQ(call(engine, "local r = {callbacks.callExternalFunction('Track', 'scene1')} "
                           "return table.concat({#r, unpack(r)}, ' ')"),
              c.results)
        << c.answer;
    // The arguments the bridge sees don't depend on the answer it gives.
    EXPECT_EQ(host.seen, "Track;scene1;");
  }
}

TEST(CallbacksLibrary, ExternalFunctionFromACoroutineWorksOnTheCoroutinesStack) {
  zrtest::Engine engine(kEngine);
  Bridge host;
  engine.state()->callbacks.callExternalFunction = bridge;
  engine.state()->callbacks.externalFunctionUserData = &host;
  lua_State* main = engine.L();
  // Three sentinels on the main stack show whether the bridge worked on the main thread.
  for (const char* sentinel : {"s1", "s2", "s3"}) lua_pushstring(main, sentinel);

  EXPECT_EQ(call(engine, "local co = coroutine.create(function(a) return callbacks.callExternalFunction('Op', a) end) "
                         "local ok, x, y = coroutine.resume(co, 'arg') return tostring(ok) .. ' ' .. x .. ' ' .. y"),
            "true r1 r2");
  EXPECT_EQ(host.seen, "Op;arg;");
  // The bridge ran on the coroutine's thread, and state->luaState pointed at it during the call.
  EXPECT_NE(host.thread, main);
  // After the call, state->luaState is back on the main thread.
  EXPECT_EQ(engine.state()->luaState, main);
  ASSERT_EQ(lua_gettop(main), 3);
  EXPECT_STREQ(lua_tostring(main, 1), "s1");
  EXPECT_STREQ(lua_tostring(main, 3), "s3");
  // Clears the sentinels, so the engine is left with an empty stack.
  lua_settop(main, 0);
}

TEST(CallbacksLibrary, ExternalFunctionErrorsLeaveTheStateOnItsMainThread) {
  zrtest::Engine engine(kEngine);
  engine.state()->callbacks.callExternalFunction = [](void*, ZR_State* state) -> int32_t {
    // luaL_error does not return; the error unwinds through the library call into
    // coroutine.resume.
    return luaL_error(state->luaState, "bridge failed");
  };
  EXPECT_EQ(call(engine, "local co = coroutine.create(function() return callbacks.callExternalFunction('Op') end) "
                         "local ok, err = coroutine.resume(co) return tostring(ok) .. ' ' .. err"),
            "false bridge failed");
  // Even after an error, the state points back at the main thread.
  EXPECT_EQ(engine.state()->luaState, engine.L());
  // The same error raised on the main thread is caught by pcall.
  EXPECT_EQ(engine.eval("pcall(callbacks.callExternalFunction, 'Op')"), "false");
}

TEST(CallbacksLibrary, LogFunctionsWriteTheirTextVerbatim) {
  zrtest::Engine engine(kEngine);
  struct Case {
    const char* chunk;
    const char* line;
  } cases[] = {
      {"callbacks.logLuaMessage('x %d')", "ZRLuaEngine: x %d"},
      {"callbacks.logLuaMessage('ignored', 5)", "ZRLuaEngine: 5"},
      {"callbacks.logLuaMessage()", "ZRLuaEngine: (null)"},
      {"callbacks.logLuaMessage({})", "ZRLuaEngine: (null)"},
      {"callbacks.logLuaError('bad %s')", "ZRLuaEngine : bad %s"},
      {"callbacks.sceneWillStart('a', 'b')", "ZRLuaEngine: wrap_sceneWillStart: a - b"},
      {"callbacks.sceneWillStart('x', 'a', 'b')", "ZRLuaEngine: wrap_sceneWillStart: a - b"},
      {"callbacks.sceneWillStart('a')", "ZRLuaEngine: wrap_sceneWillStart: (null) - a"},
      {"callbacks.sceneWillStart(1, 2)", "ZRLuaEngine: wrap_sceneWillStart: 1 - 2"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so exactly one line is expected each time.
    zrtest::LogCapture log;
    engine.run(c.chunk);
    ASSERT_EQ(log.lines().size(), 1u) << c.chunk;
    EXPECT_EQ(log.lines()[0], c.line);
  }
}

}  // namespace
