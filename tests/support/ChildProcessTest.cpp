// The tests' and the benchmarks' child processes: what they are given, what they keep, how they end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace {

using zrtest::ChildProcess;

// The exit code of a wait status, or -1 when the process did not exit by itself.
int exitCode(int status) { return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// This process's standard error sent to a file while alive.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path) : m_saved(dup(STDERR_FILENO)) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, STDERR_FILENO);
    close(file);
  }
  ~StderrToFile() {
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
  }

 private:
  int m_saved;
};

// The environment's assignments are set over this process's own (which stays as it was); standard error goes with
// the output or stays this process's own.
TEST(ChildProcess, WritesItsOutputWithTheEnvironmentGiven) {
  zrtest::TempDir folder;
  setenv("ZR_CHILD_FIRST", "this process's", 1);
  const std::vector<std::string> script = {"sh", "-c", "echo \"$ZR_CHILD_FIRST, $ZR_CHILD_SECOND\"; echo oops >&2"};
  const std::vector<std::string> environment = {"ZR_CHILD_FIRST=first", "ZR_CHILD_SECOND=second"};
  const std::string output = (folder.path() / "output").string(), errors = (folder.path() / "errors").string();
  const struct {
    ChildProcess::Errors errors;
    const char* output;
    const char* ownErrors;
  } cases[] = {
      {ChildProcess::Errors::ToOutput, "first, second\noops\n", ""},
      {ChildProcess::Errors::Inherited, "first, second\n", "oops\n"},
  };
  for (const auto& c : cases) {
    StderrToFile ownErrors(errors);
    ChildProcess child(script, output, environment, -1, c.errors);
    ASSERT_GT(child.pid(), 0);
    EXPECT_EQ(exitCode(child.wait()), 0);
    EXPECT_EQ(zrtest::readFile(output), c.output);
    EXPECT_EQ(zrtest::readFile(errors), c.ownErrors);
  }
  EXPECT_STREQ(getenv("ZR_CHILD_FIRST"), "this process's");
  EXPECT_EQ(getenv("ZR_CHILD_SECOND"), nullptr);
}

// Of this process's descriptors the child has the kept one only.
TEST(ChildProcess, KeepsOnlyTheDescriptorItIsGiven) {
  int kept[2], other[2];
  ASSERT_EQ(pipe(kept), 0);
  ASSERT_EQ(pipe(other), 0);
  ChildProcess child(
      {"sh", "-c", "echo kept >&" + std::to_string(kept[1]) + "; echo other >&" + std::to_string(other[1])},
      "/dev/null", {}, kept[1]);
  close(kept[1]);
  close(other[1]);
  std::string line;
  EXPECT_TRUE(zrtest::readLine(kept[0], line));
  EXPECT_EQ(line, "kept");
  line.clear();
  EXPECT_FALSE(zrtest::readLine(other[0], line));
  EXPECT_EQ(line, "");
  EXPECT_NE(exitCode(child.wait()), 0);  // the write to the closed descriptor failed
  close(kept[0]);
  close(other[0]);
}

TEST(ChildProcess, WaitReportsTheEndAndThePeakSize) {
  ChildProcess child({"sh", "-c", "exit 3"}, "/dev/null");
  long peakKilobytes = -1;
  EXPECT_EQ(exitCode(child.wait(&peakKilobytes)), 3);
  EXPECT_GT(peakKilobytes, 0);
  EXPECT_EQ(child.pid(), -1);
  EXPECT_EQ(child.stop(), -1);

  ChildProcess sleeper({"sleep", "30"}, "/dev/null");
  const int status = sleeper.stop();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

TEST(ChildProcess, AProgramThatCannotBeRunIsNotStarted) {
  ChildProcess child({"zr-no-such-program"}, "/dev/null");
  EXPECT_EQ(child.pid(), -1);
  EXPECT_EQ(child.wait(), -1);
}

// A process that ends without stopping its child (killed, say) takes the child with it.
TEST(ChildProcess, DiesWithTheProcessThatStartedIt) {
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t middle = fork();
  if (middle == 0) {
    ChildProcess child({"sleep", "30"}, "/dev/null");
    const pid_t pid = child.pid();
    [[maybe_unused]] const ssize_t written = write(channel[1], &pid, sizeof pid);
    _exit(0);  // no destructor runs
  }
  close(channel[1]);
  pid_t sleeper = -1;
  ASSERT_EQ(read(channel[0], &sleeper, sizeof sleeper), static_cast<ssize_t>(sizeof sleeper));
  close(channel[0]);
  ASSERT_GT(sleeper, 0);
  waitpid(middle, nullptr, 0);
  // Gone, or a zombie that whoever adopted it has yet to reap.
  auto ended = [&] {
    std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
    std::string pid, name, state;
    return !(stat >> pid >> name >> state) || state == "Z";
  };
  for (int i = 0; i < 100 && !ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(ended());
}

}  // namespace
