#include "ChildOfThisProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace zrbench {

ChildOfThisProgram::ChildOfThisProgram(const std::vector<std::string>& arguments) {
  int channel[2];
  if (pipe(channel) != 0) return;
  m_answers = channel[0];
  std::vector<std::string> texts = {"/proc/self/exe"};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  texts.push_back(std::to_string(channel[1]));
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, channel[0]);
  if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    m_pid = -1;
    fprintf(stderr, "the benchmark cannot start a child of its own\n");
  }
  posix_spawn_file_actions_destroy(&actions);
  close(channel[1]);  // the child's end: a read ends when the child's copy closes
}

ChildOfThisProgram::~ChildOfThisProgram() {
  if (m_answers >= 0) close(m_answers);
}

std::string ChildOfThisProgram::answer() {
  std::string text;
  char c = 0;
  while (started() && read(m_answers, &c, 1) == 1 && c != '\n') text += c;
  return text;
}

bool ChildOfThisProgram::finish(long* peakKilobytes) {
  int status = 0;
  rusage usage{};
  if (!started() || wait4(m_pid, &status, 0, &usage) != m_pid) return false;
  m_pid = -1;
  if (peakKilobytes) *peakKilobytes = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zrbench
