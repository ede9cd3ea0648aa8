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
  // Where the child's standard error goes: into its output file, or where this process's own goes.
  enum class Errors { ToOutput, Inherited };

  // Runs `arguments` (the program looked up on the PATH unless its name holds a slash) with the `environment`
  // assignments ("NAME=value") set over this process's own, its standard output (and error) going to `outputPath`.
  // Descriptors other than those and `keepFd` are closed in the child. pid() is -1 when it could not be started
  // (under ThreadSanitizer, a program that cannot be run starts and exits with status 127).
  ChildProcess(const std::vector<std::string>& arguments, const std::string& outputPath,
               const std::vector<std::string>& environment = {}, int keepFd = -1, Errors errors = Errors::ToOutput);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return m_pid; }
  // Sends SIGTERM and waits for the end; the wait status (-1 when there was no process or it had already ended).
  int stop();
  // Waits for the child to end by itself; the wait status, as stop(). `*peakKilobytes` is then its peak resident
  // size, never under this process's own peak at the child's start (the child began in this process's memory).
  int wait(long* peakKilobytes = nullptr);

 private:
  pid_t m_pid = -1;
};

// Reads `fd` up to the first newline (left out of `line`); false when it ended or failed before one.
bool readLine(int fd, std::string& line);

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
