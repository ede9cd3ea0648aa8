// Per-frame cost of polling the HTTP response queue when nothing is waiting: what a script pays each frame while
// it waits for an answer. Goal: under 1 µs.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

#include "ZRHttp.h"
#include "ZRModules.h"

namespace {

lua_State* stateWithSystemCore() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaregister_system_core(L, "/tmp/");
  luaL_dostring(L, "function poll() return system.core.getHttpResponse() end");
  return L;
}

void BM_EmptyQueuePolledFromAScript(benchmark::State& state) {
  lua_State* L = stateWithSystemCore();
  lua_getglobal(L, "poll");
  int poll = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, poll);
    lua_call(L, 0, 4);
    benchmark::DoNotOptimize(lua_toboolean(L, -4));
    lua_pop(L, 4);
  }
  lua_close(L);
}
BENCHMARK(BM_EmptyQueuePolledFromAScript);

void BM_EmptyQueuePolledNatively(benchmark::State& state) {
  lua_State* L = stateWithSystemCore();
  int32_t status = 0, callback = 0;
  std::string body;
  for (auto _ : state) benchmark::DoNotOptimize(ZRGetHttpResponse(L, &status, &body, &callback));
  lua_close(L);
}
BENCHMARK(BM_EmptyQueuePolledNatively);

}  // namespace

BENCHMARK_MAIN();
