// A console reporter for the table benchmarks that keeps each benchmark's fastest time (or its only run's), so
// that ratios between two of them can be printed after the usual table.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class FastestTimes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
      if (fastest || run.run_type == Run::RT_Iteration) times[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Time of `ours` over time of `peer`, when both ran.
  std::optional<double> ratio(const std::string& ours, const std::string& peer) const {
    auto a = times.find(ours);
    auto b = times.find(peer);
    if (a == times.end() || b == times.end() || b->second <= 0) return std::nullopt;
    return a->second / b->second;
  }

  std::map<std::string, double> times;
};
