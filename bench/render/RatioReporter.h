// Runs the registered benchmarks and prints how one compares with its baseline from the same run.
#pragma once

#include <string>

namespace zrbench {

// Initialises Google Benchmark from argv, runs every benchmark, then prints `measured` / `baseline` (real time of
// each, the median when the benchmarks repeat) with the goal. Returns the process exit code.
int runWithRatio(int argc, char** argv, const std::string& measured, const std::string& baseline, double goal);

}  // namespace zrbench
