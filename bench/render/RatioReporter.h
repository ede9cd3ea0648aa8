// Runs the registered benchmarks and prints how one compares with its baseline from the same run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZRGLContext.h"

namespace zrbench {

// Initialises Google Benchmark from argv, runs every benchmark, then prints `measured` / `baseline` (real time of
// each, the median when the benchmarks repeat) with the goal. Returns the process exit code.
int runWithRatio(int argc, char** argv, const std::string& measured, const std::string& baseline, double goal);

// The same for several pairs of benchmarks, one line each.
struct RatioPair {
  std::string measured;
  std::string baseline;
};
int runWithRatios(int argc, char** argv, const std::vector<RatioPair>& pairs, double goal);

// A small off-screen ES 2.0 context for benchmarks that upload textures; null (with the reason printed) when none
// can be made.
std::unique_ptr<zrplatform::ZRGLContext> makeBenchContext();

}  // namespace zrbench
