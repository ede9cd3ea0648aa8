// Shared pieces of the benchmarks: temporary folders, an engine state over a small engine script, call counts
// and repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZREngine.h"

namespace zrbench {

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// An engine state over `engineSource`, with a save folder of its own; log lines are dropped.
class BenchEngine {
 public:
  explicit BenchEngine(const std::string& engineSource);
  ~BenchEngine();
  ZR_State* state() const { return m_state; }
  lua_State* L() const { return m_state->luaState; }
  std::string saveDir() const { return m_saves.path().string() + "/"; }
  // Runs a chunk; aborts the benchmark program when it fails.
  void run(const std::string& chunk) const;

 private:
  TempFolder m_resources;
  TempFolder m_saves;
  ZR_State* m_state = nullptr;
};

// Every benchmark reports how many calls one iteration makes in the counter "calls" (1 when absent).
void setCallsPerIteration(benchmark::State& state, int calls);

// Runs `chunk` in the engine, which returns a function, and calls that function once per iteration; each call
// makes `calls` calls of what is measured.
void runScriptLoop(benchmark::State& state, const BenchEngine& engine, const std::string& chunk, int calls);

// Five repetitions whose median is compared, so a busy machine skews the pairs less.
void repeat(benchmark::internal::Benchmark* benchmark);
// The same, compared by the fastest repetition: for costs of some nanoseconds, which a busy spell on the machine
// shifts even in the median.
void repeatFastest(benchmark::internal::Benchmark* benchmark);

// The middle value (the upper of the two middle ones); -1 for none.
double median(std::vector<double> values);

}  // namespace zrbench
