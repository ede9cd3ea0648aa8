// A child process running this benchmark program again in a role of its own, for figures that need a fresh process
// (a start, a peak size). Its standard output goes nowhere (a game logs a line for nearly everything it does); what
// goes wrong still reaches stderr. It writes its answer into a pipe whose descriptor is its last argument.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace zrbench {

class ChildOfThisProgram {
 public:
  // Starts `/proc/self/exe` with `arguments`, then the pipe's descriptor; check started().
  explicit ChildOfThisProgram(const std::vector<std::string>& arguments);
  ~ChildOfThisProgram();
  ChildOfThisProgram(const ChildOfThisProgram&) = delete;
  ChildOfThisProgram& operator=(const ChildOfThisProgram&) = delete;

  bool started() const { return m_child && m_child->pid() > 0; }
  // The child's answer: what it wrote up to its first line's end (empty when it wrote none).
  std::string answer();
  // Waits for the end; false when the child failed or never started. `*peakKilobytes` is its peak resident size.
  bool finish(long* peakKilobytes = nullptr);

 private:
  int m_answers = -1;  // the pipe's reading end
  std::optional<zrtest::ChildProcess> m_child;
};

}  // namespace zrbench
