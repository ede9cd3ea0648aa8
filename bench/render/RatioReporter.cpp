#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace zrbench {

std::unique_ptr<zrplatform::ZRGLContext> makeBenchContext() {
  std::string error;
  auto context = zrplatform::ZRGLContext::create(2, 16, 16, &error);
  if (!context) fprintf(stderr, "no OpenGL ES context: %s\n", error.c_str());
  return context;
}


namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The median of repeated runs when there are repetitions, else the single run: other work on the machine
    // then moves the ratio less.
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> times;
};

}  // namespace

int runWithRatio(int argc, char** argv, const std::string& measured, const std::string& baseline, double goal) {
  return runWithRatios(argc, argv, {{measured, baseline}}, goal);
}

int runWithRatios(int argc, char** argv, const std::vector<RatioPair>& pairs, double goal) {
  // Repetitions of the two benchmarks run interleaved, so a busy spell on the machine falls on both alike;
  // flags given on the command line come later and win.
  std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_enable_random_interleaving=true")};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const RatioPair& pair : pairs) {
    auto m = reporter.times.find(pair.measured), b = reporter.times.find(pair.baseline);
    if (m == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;  // filtered out
    double ratio = m->second / b->second;
    printf("%s / %s = %.2fx (goal: at most %.2fx) %s\n", pair.measured.c_str(), pair.baseline.c_str(), ratio, goal,
           ratio <= goal ? "met" : "NOT MET");
  }
  return 0;
}

}  // namespace zrbench
