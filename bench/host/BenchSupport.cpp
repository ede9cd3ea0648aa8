/*
 * Shared pieces of the host benchmarks: a temporary folder removed on destruction, and an engine
 * state started from a generated engine.lua in that folder with logging silenced. It also holds
 * helpers and a reporter for per-call timings. PeerReporter records nanoseconds per call for each
 * benchmark as the runs arrive, and printComparisons afterwards sets each subject against its
 * peer.
 */
#include "BenchSupport.h"

#include <lua.hpp>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ZRLog.h"

namespace zrbench {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zrbench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so on success the string holds the created folder's
  // path. Without the folder no benchmark can run, so the process exits.
  if (!mkdtemp(pattern.data())) {
    perror("mkdtemp");
    std::exit(1);
  }
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error code is ignored so that a failed removal does not throw from the destructor.
  std::filesystem::remove_all(m_path, ignored);
}

BenchEngine::BenchEngine(const std::string& engineSource) {
  // The sink drops every message, so engine logging does not mix with the benchmark table. The
  // destructor clears it again.
  ZRSetLogSink([](const char*, unsigned long, void*) {}, nullptr);
  // The temporary ofstream is flushed and closed at the end of this statement, so engine.lua is
  // complete before ZR_Init is given the folder.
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
  // The "calls" counter is what PeerReporter divides each iteration's time by.
  state.SetItemsProcessed(state.iterations() * calls);
  state.counters["calls"] = calls;
}

void repeat(benchmark::internal::Benchmark* benchmark) {
  // Five repetitions that report only aggregates, which is why PeerReporter keeps the median.
  benchmark->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.2);
}

void PeerReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  // With repetitions the median, reported after the single runs, is the figure kept.
  for (const Run& run : runs) {
    bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred || run.iterations == 0) continue;
    auto calls = run.counters.find("calls");
    double perIteration = calls == run.counters.end() ? 1.0 : calls->second.value;
    // Uses wall time: 1e9 ns over 100 iterations of 10 calls gives 1e6 ns per call.
    m_nanosecondsPerCall[run.run_name.function_name] =
        run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations) / perIteration;
  }
}

bool PeerReporter::printComparisons() const {
  bool allMet = true;
  printf("\n");
  for (const Comparison& c : m_comparisons) {
    auto subject = m_nanosecondsPerCall.find(c.subject);
    auto peer = m_nanosecondsPerCall.find(c.peer);
    if (subject == m_nanosecondsPerCall.end() || peer == m_nanosecondsPerCall.end()) continue;
    // This is a ratio of times, so lower is better: 180 ns against 100 ns gives 1.80x, which meets
    // a goal of 2. Comparisons missing a figure are skipped and do not count against allMet.
    double ratio = subject->second / peer->second;
    printf("%s: %.1f ns per call (%.0f/s) against %.1f ns (%.0f/s): %.2fx the time", c.title.c_str(),
           subject->second, 1e9 / subject->second, peer->second, 1e9 / peer->second, ratio);
    if (c.goal > 0) {
      bool met = ratio <= c.goal;
      allMet = allMet && met;
      printf("; goal %s: %s", c.goalText.c_str(), met ? "met" : "NOT met");
    }
    printf("\n");
  }
  return allMet;
}

}  // namespace zrbench
