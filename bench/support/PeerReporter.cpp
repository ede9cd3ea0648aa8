/*
 * Collects one time per call for each benchmark while the console output is printed as usual, then
 * prints each configured subject/peer pair as a ratio against its goal. ReportRuns fills the
 * per-name maps, and a run's figure replaces an earlier one only if its rank is equal or higher.
 * printComparisons and nanosecondsPerCall read those maps, so they are meaningful only after the
 * benchmarks have run.
 */
#include "PeerReporter.h"

#include <cstdio>

namespace zrbench {

namespace {

// Higher is preferred: the fastest repetition is the one least slowed by other work on the machine, the median
// the next best.
int rankOf(const benchmark::BenchmarkReporter::Run& run) {
  using Run = benchmark::BenchmarkReporter::Run;
  if (run.run_type == Run::RT_Iteration) return 1;
  if (run.aggregate_name == "min") return 3;
  if (run.aggregate_name == "median") return 2;
  return 0;
}

}  // namespace

void PeerReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    int rank = rankOf(run);
    // Rank 0 drops other aggregates such as mean or stddev; zero iterations would make the
    // division below meaningless.
    if (rank == 0 || run.error_occurred || run.iterations == 0) continue;
    const std::string& name = run.run_name.function_name;
    // operator[] inserts 0 for an unseen name, so the first usable run always passes, while a
    // lower-ranked one arriving later is skipped.
    if (rank < m_rank[name]) continue;
    auto calls = run.counters.find("calls");
    double perIteration = calls == run.counters.end() ? 1.0 : calls->second.value;
    m_rank[name] = rank;
    // Example: 2e-3 s over 1000 iterations with calls 4 gives 2000 ns per iteration, 500 ns per
    // call.
    m_nanosecondsPerCall[name] = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations) / perIteration;
  }
}

bool PeerReporter::printComparisons() const {
  bool allMet = true;
  printf("\n");
  for (const Comparison& c : m_comparisons) {
    auto subject = m_nanosecondsPerCall.find(c.subject);
    auto peer = m_nanosecondsPerCall.find(c.peer);
    // A comparison whose two benchmarks did not both run, or whose peer time is not positive,
    // prints nothing and leaves the result unchanged.
    if (subject == m_nanosecondsPerCall.end() || peer == m_nanosecondsPerCall.end() || peer->second <= 0) continue;
    double ratio = subject->second / peer->second;
    printf("%s: %.1f ns per call (%.0f/s) against %.1f ns (%.0f/s): %.2fx the time", c.title.c_str(),
           subject->second, 1e9 / subject->second, peer->second, 1e9 / peer->second, ratio);
    // A goal of 0 means none: the ratio is printed without a verdict and allMet is untouched.
    if (c.goal > 0) {
      bool met = ratio <= c.goal;
      allMet = allMet && met;
      printf("; goal %s: %s", c.goalText.c_str(), met ? "met" : "NOT met");
    }
    printf("\n");
  }
  return allMet;
}

double PeerReporter::nanosecondsPerCall(const std::string& name) const {
  auto found = m_nanosecondsPerCall.find(name);
  return found == m_nanosecondsPerCall.end() ? -1.0 : found->second;
}

bool initializeInterleaved(int argc, char** argv) {
  // Repetitions of the benchmarks run interleaved, so a busy spell on the machine falls on a subject and its peer
  // alike; flags given on the command line come later and win.
  std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_enable_random_interleaving=true")};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  // Initialize strips the flags it recognises and lowers count, so only leftovers are checked as
  // unrecognised.
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

int runWithRatio(int argc, char** argv, const std::string& measured, const std::string& baseline, double goal) {
  if (!initializeInterleaved(argc, argv)) return 1;
  char goalText[64];
  snprintf(goalText, sizeof goalText, "at most %.2fx", goal);
  PeerReporter reporter({{measured, baseline, measured + " / " + baseline, goal, goalText}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The returned verdict is not used, so the exit code is 0 even when the goal is missed.
  reporter.printComparisons();
  return 0;
}

std::unique_ptr<zrplatform::ZRGLContext> makeBenchContext(int width, int height) {
  std::string error;
  auto context = zrplatform::ZRGLContext::create(2, width, height, &error);
  // The null pointer is still returned, so callers must check it.
  if (!context) fprintf(stderr, "no OpenGL ES context: %s\n", error.c_str());
  return context;
}

}  // namespace zrbench
