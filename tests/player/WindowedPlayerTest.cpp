// The player in a real window under Xvfb, driven by real X input through xdotool: a click reaches touchDown at
// the game's scale, a drag touchMoved, and losing the focus pauses the game and says so to the scripts.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "TestSupport.h"

namespace {

using zrtest::TempDir;

const char* kEngine = R"(
  function initEngine() end
  function loadProject(p)
    game = { attributes = { displaySize = { width = { _value = 100 }, height = { _value = 150 } } } }
  end
  local function say(text) print(text) io.stdout:flush() end
  function touchDown(x, y, id, count) say(string.format("down %g %g %d %d", x, y, id, count)) end
  function touchMoved(x, y, id) say(string.format("moved %g %g %d", x, y, id)) end
  function touchUp(x, y, id, count) say(string.format("up %g %g %d %d", x, y, id, count)) end
  function systemInitiatedPause() say("paused by the system") end
  function raiseExternalEvent(name, values) say("event " .. name) end
  function update(dt) end
)";

// A process started with `arguments`, its standard output and error going to `output`.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& output, int keepFd = -1) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keepFd) close(fd);
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// An X server of its own on a free display, for the test's life.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                  "/dev/null", fds[1]);
    close(fds[1]);
    char buffer[32] = {};
    ssize_t got = read(fds[0], buffer, sizeof buffer - 1);  // the display's number, once the server is ready
    close(fds[0]);
    if (got > 0) m_display = ":" + std::string(buffer, strcspn(buffer, "\n"));
  }
  ~Xvfb() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

// Runs an xdotool command line on the display; its first output line.
std::string xdotool(const std::string& display, const std::string& arguments) {
  const std::string command = "DISPLAY=" + display + " timeout 10 xdotool " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  char line[256] = {};
  std::string first = fgets(line, sizeof line, pipe) ? std::string(line, strcspn(line, "\n")) : "";
  pclose(pipe);
  return first;
}

// Waits up to ten seconds for `text` to appear in the file.
bool waitFor(const std::string& path, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    if (zrtest::readFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(WindowedPlayer, ClicksDragsAndFocusReachTheScriptsThroughTheWindow) {
  Xvfb server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  TempDir bundle, home, out;
  bundle.write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>t.window</string></dict></plist>");
  bundle.write("engine.lua", kEngine);
  bundle.write("game.gameproj", "");
  const std::string log = (out.path() / "player.txt").string();
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("XDG_DATA_HOME", home.str().c_str(), 1);
  // The device is 200x300 pixels, the game 100x150: window pixels are two game units each.
  const pid_t player = spawn({ZRPLAYER_PATH, "--device", "200x300@1", bundle.str()}, log);
  unsetenv("DISPLAY");
  unsetenv("XDG_DATA_HOME");

  const std::string window = xdotool(server.display(), "search --sync --name zrplayer");
  ASSERT_FALSE(window.empty()) << zrtest::readFile(log);
  ASSERT_TRUE(waitFor(log, "SUCCESS load engine")) << zrtest::readFile(log);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first frame is up

  xdotool(server.display(), "mousemove --sync --window " + window + " 50 60 click 1");
  EXPECT_TRUE(waitFor(log, "down 25 30 1 1")) << zrtest::readFile(log);
  EXPECT_TRUE(waitFor(log, "up 25 30 1 0")) << zrtest::readFile(log);

  xdotool(server.display(), "mousemove --sync --window " + window + " 20 20 mousedown 1");
  xdotool(server.display(), "mousemove --sync --window " + window + " 40 60");
  xdotool(server.display(), "mouseup 1");
  EXPECT_TRUE(waitFor(log, "down 10 10 1 1")) << zrtest::readFile(log);
  EXPECT_TRUE(waitFor(log, "moved 20 30 1")) << zrtest::readFile(log);

  xdotool(server.display(), "windowfocus --sync " + window);
  const std::string root = xdotool(server.display(), "search --maxdepth 0 \"\"");
  xdotool(server.display(), "windowfocus " + root);
  EXPECT_TRUE(waitFor(log, "paused by the system\nevent AppHibernateStart")) << zrtest::readFile(log);

  kill(player, SIGTERM);
  int status = 0;
  waitpid(player, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zrtest::readFile(log);
  EXPECT_NE(zrtest::readFile(log).find("zrplayer: played"), std::string::npos) << zrtest::readFile(log);
  EXPECT_NE(zrtest::readFile(log).find("into a 200x300 window"), std::string::npos) << zrtest::readFile(log);
}

}  // namespace
