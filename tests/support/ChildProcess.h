// Processes that a test or a benchmark starts for itself: each dies with the process that started it (even when
// that one is killed) and is stopped and reaped when its object goes, so none is left behind.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace zrtest {

class ChildProcess {
 public:
  // Runs `arguments` (the program looked up on the PATH) with the `environment` assignments ("NAME=value") added to
  // this process's own, its standard output and error going to `outputPath`. Descriptors other than those and
  // `keepFd` are closed in the child. pid() is -1 when it could not be started.
  ChildProcess(const std::vector<std::string>& arguments, const std::string& outputPath,
               const std::vector<std::string>& environment = {}, int keepFd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return m_pid; }
  // Sends SIGTERM and waits for the end; the wait status (-1 when there was no process or it had already ended).
  int stop();

 private:
  pid_t m_pid = -1;
};

// An X server of its own (Xvfb) on a display no other server holds, for the object's life.
class XvfbServer {
 public:
  explicit XvfbServer(const std::string& screen = "1024x768x24");
  // ":N", or empty when the server did not start (Xvfb missing, say).
  const std::string& display() const { return m_display; }

 private:
  std::unique_ptr<ChildProcess> m_server;
  std::string m_display;
};

}  // namespace zrtest
