// Shared pieces of the host benchmarks: an engine state over a small engine script, and a console reporter that
// prints each measured subject next to its peer from the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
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

// Five repetitions whose median is compared, so a busy machine skews the pairs less.
void repeat(benchmark::internal::Benchmark* benchmark);

struct Comparison {
  std::string subject;  // benchmark names
  std::string peer;
  std::string title;
  double goal;  // the largest subject/peer time ratio that meets the goal; 0 when there is none
  std::string goalText;
};

class PeerReporter : public benchmark::ConsoleReporter {
 public:
  explicit PeerReporter(std::vector<Comparison> comparisons) : m_comparisons(std::move(comparisons)) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints one line per comparison; returns false when a goal is missed.
  bool printComparisons() const;

 private:
  std::vector<Comparison> m_comparisons;
  std::map<std::string, double> m_nanosecondsPerCall;
};

}  // namespace zrbench
