#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace zrtest {

namespace {

// This process's environment with `assignments` ("NAME=value") set over it, the later of two for a name winning.
std::vector<std::string> environmentWith(const std::vector<std::string>& assignments) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  for (const std::string& assignment : assignments) {
    const std::string name = assignment.substr(0, assignment.find('=') + 1);
    auto same = std::find_if(environment.begin(), environment.end(),
                             [&](const std::string& entry) { return entry.starts_with(name); });
    if (same != environment.end())
      *same = assignment;
    else
      environment.push_back(assignment);
  }
  return environment;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// What the child does between its start and the exec, all of it made ready beforehand.
struct Launch {
  pid_t parent;
  char* const* argv;
  char* const* envp;
  const char* outputPath;
  bool errorsToOutput;
  int keepFd;
  const sigset_t* mask;
  volatile int* execError;  // in this process's memory, which the child shares until its exec
};

// Marks every descriptor from 3 on but `keepFd` to close at the exec: two system calls, where closing each possible
// one took a millisecond (kernels before 5.11 have no such mark, and get the loop).
void closeAtExec(int keepFd) {
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != keepFd) close(fd);
  }
  if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
}

// Signals are held from before the vfork, as a handler of this process's would run on its memory in the child; the
// caught ones go back to their defaults, as the exec would set them, before the child lets them through.
void letSignalsThrough(const sigset_t* mask) {
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN) {
      action.sa_handler = SIG_DFL;
      action.sa_flags = 0;
      sigaction(signal, &action, nullptr);
    }
  }
  sigprocmask(SIG_SETMASK, mask, nullptr);
}

// Runs in a vfork child, on this process's memory and stack: system calls only, nothing allocated.
[[noreturn]] void runChild(const Launch& launch) {
  // A test or benchmark that crashes or is killed (by its time limit, say) takes its children with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != launch.parent) _exit(127);
  const int out = open(launch.outputPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  dup2(out, STDOUT_FILENO);
  if (launch.errorsToOutput) dup2(out, STDERR_FILENO);
  closeAtExec(launch.keepFd);
  letSignalsThrough(launch.mask);
  execvpe(launch.argv[0], launch.argv, launch.envp);
  *launch.execError = errno;
  _exit(127);
}

}  // namespace

// vfork, not fork: the child does not copy this process's page tables, which for a benchmark that has played a game
// would cost milliseconds on every start it times.
ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& outputPath,
                           const std::vector<std::string>& environment, int keepFd, Errors errors) {
  std::vector<std::string> texts = arguments;
  std::vector<std::string> assignments = environmentWith(environment);
  const std::vector<char*> argv = pointers(texts);
  const std::vector<char*> envp = pointers(assignments);
  volatile int execError = 0;
  sigset_t all, mask;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &mask);
  const Launch launch{.parent = getpid(),
                      .argv = argv.data(),
                      .envp = envp.data(),
                      .outputPath = outputPath.c_str(),
                      .errorsToOutput = errors == Errors::ToOutput,
                      .keepFd = keepFd,
                      .mask = &mask,
                      .execError = &execError};
  const pid_t pid = vfork();
  if (pid == 0) runChild(launch);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  // This process goes on once the child has called exec or ended; an exec that failed left its errno. (Where vfork
  // runs as fork, under ThreadSanitizer, that errno stays in the child: its exit status, 127, tells.)
  if (pid > 0 && execError != 0) waitpid(pid, nullptr, 0);
  if (pid > 0 && execError == 0) m_pid = pid;
}

ChildProcess::~ChildProcess() { stop(); }

int ChildProcess::stop() {
  if (m_pid > 0) kill(m_pid, SIGTERM);
  return wait();
}

int ChildProcess::wait(long* peakKilobytes) {
  if (m_pid <= 0) return -1;
  int status = 0;
  rusage usage{};
  const pid_t ended = wait4(m_pid, &status, 0, &usage);
  m_pid = -1;
  if (ended <= 0) return -1;
  if (peakKilobytes) *peakKilobytes = usage.ru_maxrss;
  return status;
}

bool readLine(int fd, std::string& line) {
  char c = 0;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return true;
    line += c;
  }
  return false;
}

XvfbServer::XvfbServer(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // The server picks a free display and writes its number, then a newline, once it takes connections.
  m_server = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                               "tcp"},
      "/dev/null", std::vector<std::string>{}, fds[1]);
  close(fds[1]);
  // Read up to the newline: closing the pipe after the number alone would make the server's second write fail,
  // and the server would end.
  std::string number;
  if (readLine(fds[0], number) && !number.empty()) m_display = ":" + number;
  close(fds[0]);
}

}  // namespace zrtest
