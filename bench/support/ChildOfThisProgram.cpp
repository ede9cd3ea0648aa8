/*
 * Reruns this executable as a child process, passing the write end of a fresh pipe as its last
 * argument, and reads the child's answer from the read end. The constructor must run before
 * answer(), and finish() reaps the child and reports its exit status.
 */
#include "ChildOfThisProgram.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace zrbench {

ChildOfThisProgram::ChildOfThisProgram(const std::vector<std::string>& arguments) {
  int channel[2];
  // Without a pipe, m_child stays empty, so started() is false and answer() and finish() do
  // nothing.
  if (pipe(channel) != 0) return;
  m_answers = channel[0];
  std::vector<std::string> argv = {"/proc/self/exe"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  argv.push_back(std::to_string(channel[1]));
  m_child.emplace(argv, "/dev/null", std::vector<std::string>{}, channel[1], zrtest::ChildProcess::Errors::Inherited);
  close(channel[1]);  // the child's end: a read ends when the child's copy closes
  if (!started()) fprintf(stderr, "the benchmark cannot start a child of its own\n");
}

ChildOfThisProgram::~ChildOfThisProgram() {
  if (m_answers >= 0) close(m_answers);
}

std::string ChildOfThisProgram::answer() {
  std::string text;
  if (started()) zrtest::readLine(m_answers, text);
  return text;
}

bool ChildOfThisProgram::finish(long* peakKilobytes) {
  if (!started()) return false;
  const int status = m_child->wait(peakKilobytes);
  // Success needs a working wait and a normal exit with code 0; a child killed by a signal counts
  // as failed.
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zrbench
