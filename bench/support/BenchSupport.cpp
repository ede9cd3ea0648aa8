/*
 * Gives the benchmarks their shared setup. TempFolder makes a unique folder with mkdtemp and
 * deletes it with its contents on destruction. BenchEngine writes the engine script into one such
 * folder, then creates and initialises the state with it and a second folder for saves, and
 * silences the log sink for its lifetime. runScriptLoop evaluates a chunk once, outside timing,
 * and then calls the function it returned once per iteration.
 */
#include "BenchSupport.h"

#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "ZRLog.h"

namespace zrbench {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zrbench-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so pattern holds the folder's
  // real name afterwards.
  if (!mkdtemp(pattern.data())) {
    perror("mkdtemp");
    std::exit(1);
  }
  m_path = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

BenchEngine::BenchEngine(const std::string& engineSource) {
  ZRSetLogSink([](const char*, unsigned long, void*) {}, nullptr);
  // The script file is written before the state is made and initialised with this folder.
  std::ofstream(m_resources.path() / "engine.lua") << engineSource;
  m_state = ZR_NewState();
  std::string saves = saveDir();
  ZR_Init(m_state, m_resources.path().c_str(), saves.c_str());
}

BenchEngine::~BenchEngine() {
  ZR_DestroyState(m_state);
  ZRSetLogSink(nullptr, nullptr);
}

void BenchEngine::run(const std::string& chunk) const {
  if (luaL_dostring(L(), chunk.c_str()) != 0) {
    fprintf(stderr, "benchmark script failed: %s\n", lua_tostring(L(), -1));
    std::exit(1);
  }
}

void setCallsPerIteration(benchmark::State& state, int calls) {
  state.SetItemsProcessed(state.iterations() * calls);
  state.counters["calls"] = calls;
}

void runScriptLoop(benchmark::State& state, const BenchEngine& engine, const std::string& chunk, int calls) {
  lua_State* L = engine.L();
  if (luaL_dostring(L, chunk.c_str()) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_pop(L, 1);
    return;
  }
  for (auto _ : state) {
    // lua_call pops the function it calls, so a copy is pushed each time; the original stays below
    // and is popped after the loop.
    lua_pushvalue(L, -1);
    lua_call(L, 0, 0);
  }
  lua_pop(L, 1);
  setCallsPerIteration(state, calls);
}

void repeat(benchmark::internal::Benchmark* benchmark) {
  benchmark->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.2);
}

void repeatFastest(benchmark::internal::Benchmark* benchmark) {
  repeat(benchmark);
  benchmark->ComputeStatistics("min", [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
  });
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Example: {4,1,3,2} sorts to {1,2,3,4}, and index 4/2 = 2 gives 3.
  return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace zrbench
