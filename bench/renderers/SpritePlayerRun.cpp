#include "SpritePlayerRun.h"

#include "BenchSupport.h"

#include <fcntl.h>
#include <lua.hpp>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <vector>

#include "Bundle.h"
#include "Player.h"
#include "PlayerOptions.h"

extern char** environ;

namespace zrbench {

namespace {

using Clock = std::chrono::steady_clock;

// The JIT has compiled nothing for this many frames in a row (at most kMostSettlingFrames): the game is in play.
constexpr int kQuietFrames = 20;
constexpr long kMostSettlingFrames = 600;
// Frames are timed for at least this long and this many.
constexpr double kTimedSeconds = 2.0;
constexpr long kLeastTimedFrames = 30;

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The process's peak resident size in megabytes, from its own pages only: the peak getrusage reports counts, in a
// process started by posix_spawn, the pages of the parent it shared until exec.
double peakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return -1;
}

double numberGlobal(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

// Follows the frames shown: waits for the game's first, lets the JIT settle, then times frames until it has enough.
class FrameWatch {
 public:
  explicit FrameWatch(zrplayer::Player& player) : m_player(player) {}

  void frameShown() {
    lua_State* L = m_player.state() ? m_player.state()->luaState : nullptr;
    if (!L || numberGlobal(L, "frames") == 0) return;  // the start-up screen
    if (!m_timing) {
      const double events = numberGlobal(L, "jitEvents");
      m_quiet = events == m_jitEvents ? m_quiet + 1 : 0;
      m_jitEvents = events;
      m_timing = m_quiet >= kQuietFrames || ++m_settlingFrames >= kMostSettlingFrames;
      m_start = m_last = Clock::now();
      m_faults = minorFaults();
      return;
    }
    const Clock::time_point now = Clock::now();
    const long faults = minorFaults();
    m_frameSeconds.push_back(std::chrono::duration<double>(now - m_last).count());
    m_frameFaults.push_back(static_cast<double>(faults - m_faults));
    m_last = now;
    m_faults = faults;
    m_done = std::chrono::duration<double>(now - m_start).count() >= kTimedSeconds &&
             static_cast<long>(m_frameSeconds.size()) >= kLeastTimedFrames;
  }
  const volatile bool* done() const { return &m_done; }

  PlayerRunFigures figures() const {
    PlayerRunFigures figures;
    figures.frames = static_cast<long>(m_frameSeconds.size());
    if (figures.frames == 0) return figures;
    figures.frameMilliseconds = median(m_frameSeconds) * 1000.0;
    figures.medianFaults = median(m_frameFaults);
    figures.faultsPerFrame = std::accumulate(m_frameFaults.begin(), m_frameFaults.end(), 0.0) /
                             static_cast<double>(figures.frames);
    figures.faultingFrames =
        std::count_if(m_frameFaults.begin(), m_frameFaults.end(), [](double faults) { return faults > 0; });
    return figures;
  }

 private:
  zrplayer::Player& m_player;
  bool m_timing = false;
  volatile bool m_done = false;
  double m_jitEvents = -1;
  int m_quiet = 0;
  long m_settlingFrames = 0;
  Clock::time_point m_start, m_last;
  long m_faults = 0;
  std::vector<double> m_frameSeconds;
  std::vector<double> m_frameFaults;
};

}  // namespace

int playBundleAndReport(const char* bundlePath, int fd) {
  // The options as the player's own command line gives them; the frame count only bounds the run.
  const char* argv[] = {"zrplayer", "--headless", "--device", "800x600@1", "--frames", "100000", bundlePath};
  std::string error;
  auto options = zrplayer::parseOptions(static_cast<int>(std::size(argv)), const_cast<char**>(argv), &error);
  auto bundle = options ? zrplayer::inspectBundle(options->bundle, &error) : std::nullopt;
  if (!bundle) {
    fprintf(stderr, "the sprite bundle cannot be played: %s\n", error.c_str());
    return 1;
  }
  zrplayer::Player player(*options, *bundle, {});
  FrameWatch watch(player);
  player.setFramePresentedHandler([&watch] { watch.frameShown(); });
  if (!player.start(&error)) {
    fprintf(stderr, "the sprite bundle did not start: %s\n", error.c_str());
    return 1;
  }
  player.run(watch.done());
  PlayerRunFigures figures = watch.figures();
  if (figures.frames == 0) return 1;
  figures.peakMegabytes = peakMegabytes();
  std::ostringstream fields;
  fields << figures.frameMilliseconds << ' ' << figures.medianFaults << ' ' << figures.faultsPerFrame << ' '
         << figures.faultingFrames << ' ' << figures.frames << ' ' << figures.peakMegabytes << '\n';
  const std::string answer = fields.str();
  return write(fd, answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 1;
}

std::optional<PlayerRunFigures> runPlayerOn(const std::string& bundle) {
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  const std::string fd = std::to_string(channel[1]);
  const char* argv[] = {"/proc/self/exe", kPlayerRunChild, bundle.c_str(), fd.c_str(), nullptr};
  // The game's log lines go nowhere; what goes wrong still reaches stderr.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, channel[0]);
  pid_t child = -1;
  const bool started =
      posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(channel[1]);
  std::string answer;
  char buffer[256];
  for (ssize_t got; started && (got = read(channel[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<size_t>(got));
  close(channel[0]);
  int status = 0;
  if (!started || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  PlayerRunFigures figures;
  std::istringstream fields(answer);
  fields >> figures.frameMilliseconds >> figures.medianFaults >> figures.faultsPerFrame >> figures.faultingFrames >>
      figures.frames >> figures.peakMegabytes;
  if (!fields) return std::nullopt;
  return figures;
}

}  // namespace zrbench
