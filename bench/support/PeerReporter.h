// A console reporter that prints each measured subject next to its peer from the same run, as a time ratio
// against a goal, and the off-screen context the graphics benchmarks draw in.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZRGLContext.h"

namespace zrbench {

struct Comparison {
  std::string subject;  // benchmark names
  std::string peer;
  std::string title;
  double goal;  // the largest subject/peer time ratio that meets the goal; 0 when there is none
  std::string goalText;
};

// Keeps one time per call for every benchmark: the fastest repetition when a "min" statistic is computed, else
// the median of repetitions, else the single run's. A benchmark's "calls" counter divides its iteration time.
class PeerReporter : public benchmark::ConsoleReporter {
 public:
  explicit PeerReporter(std::vector<Comparison> comparisons) : m_comparisons(std::move(comparisons)) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints one line per comparison whose two benchmarks both ran; returns false when a goal is missed.
  bool printComparisons() const;
  // The time of one call of a benchmark that ran, as the comparisons take it; -1 for one that did not run.
  double nanosecondsPerCall(const std::string& name) const;

 private:
  std::vector<Comparison> m_comparisons;
  std::map<std::string, double> m_nanosecondsPerCall;
  std::map<std::string, int> m_rank;  // which kind of figure each time came from: min 3, median 2, single 1
};

// Initialises Google Benchmark from argv with the repetitions of all benchmarks interleaved; false when argv holds
// an argument it does not know.
bool initializeInterleaved(int argc, char** argv);

// Initialises Google Benchmark from argv (repetitions interleaved), runs every benchmark, then prints `measured`
// against `baseline` with the goal. Returns the process exit code.
int runWithRatio(int argc, char** argv, const std::string& measured, const std::string& baseline, double goal);

// An off-screen ES 2.0 context for benchmarks that upload textures or draw; null (with the reason printed) when none
// can be made.
std::unique_ptr<zrplatform::ZRGLContext> makeBenchContext(int width = 16, int height = 16);

}  // namespace zrbench
