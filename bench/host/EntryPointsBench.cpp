// The cost of a frame and a touch entry point into empty script functions, next to a bare protected call of an
// empty function in the same state. Goal: the entry points stay within 2x of the bare call.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ZREngine.h"
#include "ZRLog.h"

namespace {

struct BenchEngine {
  std::filesystem::path dir;
  ZR_State* state;
  BenchEngine() {
    dir = std::filesystem::temp_directory_path() / ("zrbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "engine.lua") << "function initEngine() end function update(dt) end "
                                         "function touchMoved(x, y, id) end function empty() end";
    ZRSetLogSink([](const char*, unsigned long, void*) {}, nullptr);
    state = ZR_NewState();
    ZR_Init(state, dir.c_str(), nullptr);
    ZRSetLogSink(nullptr, nullptr);
  }
  ~BenchEngine() {
    ZR_DestroyState(state);
    std::filesystem::remove_all(dir);
  }
};

BenchEngine& engine() {
  static BenchEngine instance;
  return instance;
}

void BM_BarePcallOfEmptyFunction(benchmark::State& s) {
  lua_State* L = engine().state->luaState;
  for (auto _ : s) {
    lua_getglobal(L, "empty");
    lua_pushnumber(L, 1.0 / 60);
    lua_pcall(L, 1, 0, 0);
  }
}

void BM_ZR_Update(benchmark::State& s) {
  for (auto _ : s) ZR_Update(engine().state, 1.0 / 60);
}

void BM_ZR_TouchMoved(benchmark::State& s) {
  for (auto _ : s) ZR_TouchMoved(engine().state, 1, 10, 20);
}

}  // namespace

BENCHMARK(BM_BarePcallOfEmptyFunction);
BENCHMARK(BM_ZR_Update);
BENCHMARK(BM_ZR_TouchMoved);
BENCHMARK_MAIN();
