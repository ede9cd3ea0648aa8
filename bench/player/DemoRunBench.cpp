// The demo played headless through the player's own classes, as `zrplayer --headless` plays it, with every
// plug-in the player makes: the time from a process's start to the first frame shown (whatever it shows), the time
// of a frame over the demo's 900 frames, and the peak memory of a process that plays the whole demo with its
// recorded session (every plug-in's screen), each printed with its goal.
//
// The start and the memory are measured in processes of their own, started from this program: what a fresh
// zrplayer process pays (binding its libraries, the GL driver, fonts) is part of both. So is the wall time of a
// headless run of the demo's tour (tests/fixtures/player/tour.events, 1000 frames at 320x480, a first launch in
// fresh folders), the figure a game maker's CI run pays, waits for the work the run starts included.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Bundle.h"
#include "EventScript.h"
#include "Player.h"
#include "ZRDeviceProfile.h"
#include "ZRGameViewController.h"
#include "ZRPlayerPlugins.h"

extern char** environ;

namespace {

constexpr long kFrames = 900;  // the start-up screen's 300, then 600 of the game
constexpr double kFirstFrameGoalSeconds = 0.3;
constexpr double kPeakMemoryGoalMB = 150.0;
constexpr int kStarts = 7;
constexpr long kTourFrames = 1000;
constexpr int kTours = 3;

// A child started with one of these arguments does that one thing and writes its answer to the descriptor after it.
constexpr const char* kFirstFrameChild = "--first-frame-child";
constexpr const char* kWholeDemoChild = "--whole-demo-child";
constexpr const char* kTourChild = "--tour-child";

std::vector<double> g_startSeconds;
std::vector<double> g_tourSeconds;
double g_frameMilliseconds = 0;

// A player of the demo for `frames` headless frames, not started yet.
std::unique_ptr<zrplayer::Player> demoPlayer(long frames, zrplayer::EventScript events = {},
                                             const char* device = nullptr) {
  std::string error;
  auto bundle = zrplayer::inspectBundle(ZR_DEMO_BUNDLE, &error);
  if (!bundle) {
    fprintf(stderr, "the demo cannot be played: %s\n", error.c_str());
    std::exit(1);
  }
  zrplayer::PlayerOptions options;
  options.headless = true;
  options.frames = frames;
  if (device) options.device = *zrplatform::parseDeviceProfile(device, &error);
  return std::make_unique<zrplayer::Player>(options, *bundle, std::move(events));
}

void startOrExit(zrplayer::Player& player) {
  std::string error;
  if (!player.start(&error)) {
    fprintf(stderr, "the demo did not start: %s\n", error.c_str());
    std::exit(1);
  }
}

// The figures are only the player's when every plug-in of its list was made; aborts the program otherwise.
void requireEveryPlugin(const zrplayer::Player& player) {
  const zrshell::ZRPluginManager* plugins = player.controller()->pluginManager();
  for (const zrshell::ZRPluginFactory& factory : zrplugins::playerPluginFactories()) {
    if (!plugins || !plugins->pluginForIndentifier(factory.identifier)) {
      fprintf(stderr, "the demo ran without the plug-in %s\n", factory.identifier);
      std::exit(1);
    }
  }
}

// The demo logs a line for nearly everything it does; its lines would bury the figures.
class QuietStdout {
 public:
  QuietStdout() : m_saved(dup(STDOUT_FILENO)) {
    fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietStdout() {
    fflush(stdout);
    dup2(m_saved, STDOUT_FILENO);
    close(m_saved);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int m_saved;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0) std::exit(1);
    done += static_cast<size_t>(wrote);
  }
}

// Child: plays until the first frame is shown and says so at once.
int firstFrameChild(int fd) {
  std::unique_ptr<zrplayer::Player> player = demoPlayer(kFrames);
  volatile bool shown = false;
  player->setFramePresentedHandler([&] {
    if (shown) return;
    shown = true;
    writeAll(fd, "shown\n");
  });
  startOrExit(*player);
  player->run(&shown);
  return shown ? 0 : 1;
}

// Where a process's resident pages are at the moment, in kilobytes by kind.
std::map<std::string, long> residentByKind() {
  std::map<std::string, long> kinds;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::string kind;
  while (std::getline(smaps, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      const size_t path = line.find('/');
      const std::string file = path == std::string::npos ? "" : line.substr(path);
      if (file.find("libLLVM") != std::string::npos || file.find("/dri/") != std::string::npos)
        kind = "driver";
      else if (!file.empty())
        kind = "files";
      else
        kind = "memory";
    } else if (line.rfind("Rss:", 0) == 0) {
      kinds[kind] += std::strtol(line.c_str() + 4, nullptr, 10);
    }
  }
  return kinds;
}

// Child: plays the whole demo with its recorded session and tells where its pages are at the end.
int wholeDemoChild(int fd) {
  zrplayer::EventScript events;
  std::string error;
  if (!events.load(ZR_DEMO_EVENTS, &error)) {
    fprintf(stderr, "the demo's session cannot be read: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<zrplayer::Player> player = demoPlayer(kFrames, std::move(events));
  startOrExit(*player);
  const bool stop = false;
  player->run(&stop);
  requireEveryPlugin(*player);
  const auto kinds = residentByKind();
  std::ostringstream answer;
  for (const char* kind : {"driver", "files", "memory"}) answer << (kinds.count(kind) ? kinds.at(kind) : 0) << ' ';
  writeAll(fd, answer.str() + "\n");
  return 0;
}

// Child: plays the tour from a first launch, in folders of its own.
int tourChild() {
  zrbench::TempFolder home;
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "HOME"})
    setenv(variable, home.path().c_str(), 1);
  zrplayer::EventScript events;
  std::string error;
  if (!events.load(ZR_TOUR_EVENTS, &error)) {
    fprintf(stderr, "the tour cannot be read: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<zrplayer::Player> player = demoPlayer(kTourFrames, std::move(events), "320x480@1");
  startOrExit(*player);
  const bool stop = false;
  return player->run(&stop) == kTourFrames ? 0 : 1;
}

// A child of this program, its standard output and error going nowhere (the demo logs a line for nearly everything
// it does), writing its answer into a pipe.
class Child {
 public:
  explicit Child(const char* role) {
    if (pipe(m_pipe) != 0) std::exit(1);
    const std::string fd = std::to_string(m_pipe[1]);
    char* const argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(role), const_cast<char*>(fd.c_str()),
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, m_pipe[0]);
    if (posix_spawn(&m_pid, "/proc/self/exe", &actions, nullptr, argv, environ) != 0) {
      fprintf(stderr, "the benchmark cannot start a child of its own\n");
      std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(m_pipe[1]);
  }
  ~Child() { close(m_pipe[0]); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The child's answer: what it wrote up to its first line's end (empty when it wrote none).
  std::string answer() {
    std::string text;
    char c = 0;
    while (read(m_pipe[0], &c, 1) == 1 && c != '\n') text += c;
    return text;
  }
  // Waits for the end; false when the child failed. `*peakKilobytes` is its peak resident size.
  bool finish(long* peakKilobytes = nullptr) {
    int status = 0;
    rusage usage{};
    if (wait4(m_pid, &status, 0, &usage) != m_pid) return false;
    if (peakKilobytes) *peakKilobytes = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  int m_pipe[2] = {-1, -1};
  pid_t m_pid = -1;
};

void StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Child child(kFirstFrameChild);
    const bool shown = child.answer() == "shown";
    const double seconds = secondsSince(start);
    if (!child.finish() || !shown) {
      fprintf(stderr, "the demo showed no frame in %ld frames\n", kFrames);
      std::exit(1);
    }
    state.SetIterationTime(seconds);
    g_startSeconds.push_back(seconds);
  }
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Iterations(kStarts)->Unit(benchmark::kMillisecond);

void DemoFrames(benchmark::State& state) {
  const bool stop = false;
  for (auto _ : state) {
    QuietStdout quiet;
    std::unique_ptr<zrplayer::Player> player = demoPlayer(kFrames);
    startOrExit(*player);
    const auto begin = std::chrono::steady_clock::now();
    const long played = player->run(&stop);
    const double seconds = secondsSince(begin);
    requireEveryPlugin(*player);
    state.SetIterationTime(seconds);
    g_frameMilliseconds = seconds * 1000.0 / static_cast<double>(played);
    player.reset();
  }
  state.counters["frame_ms"] = g_frameMilliseconds;
}
BENCHMARK(DemoFrames)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void TourRun(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Child child(kTourChild);
    if (!child.finish()) {
      fprintf(stderr, "the tour did not play to its end\n");
      std::exit(1);
    }
    const double seconds = secondsSince(start);
    state.SetIterationTime(seconds);
    g_tourSeconds.push_back(seconds);
  }
}
BENCHMARK(TourRun)->UseManualTime()->Iterations(kTours)->Unit(benchmark::kMillisecond);

const char* verdict(bool met) { return met ? "met" : "not met"; }

void printStart() {
  const double seconds = zrbench::median(g_startSeconds);
  printf("start of a process to the first frame shown: %.3f s, the median of %zu starts (fastest %.3f s) (goal under "
         "%.1f s: %s)\n",
         seconds, g_startSeconds.size(), *std::min_element(g_startSeconds.begin(), g_startSeconds.end()),
         kFirstFrameGoalSeconds, verdict(seconds < kFirstFrameGoalSeconds));
}

void printPeakMemory() {
  Child child(kWholeDemoChild);
  std::istringstream answer(child.answer());
  long driver = 0, files = 0, memory = 0, peak = 0;
  answer >> driver >> files >> memory;
  if (!child.finish(&peak) || !answer) {
    fprintf(stderr, "the whole demo did not play to its end\n");
    std::exit(1);
  }
  const double peakMB = static_cast<double>(peak) / 1024.0;
  printf("peak memory of a process playing the whole demo and its recorded session: %.1f MB (goal under %.0f MB: %s)\n",
         peakMB, kPeakMemoryGoalMB, verdict(peakMB < kPeakMemoryGoalMB));
  if (peakMB >= kPeakMemoryGoalMB) {
    printf("  measured at its end: %.1f MB are the software GL driver's own pages (libLLVM and the DRI driver, mapped "
           "when the GL context is made), %.1f MB the pages of the other libraries and files, %.1f MB the process's "
           "memory (the engine, the GL driver's textures and buffers, OpenAL's mixer)\n",
           driver / 1024.0, files / 1024.0, memory / 1024.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], kFirstFrameChild) == 0) return firstFrameChild(atoi(argv[2]));
  if (argc == 3 && strcmp(argv[1], kWholeDemoChild) == 0) return wholeDemoChild(atoi(argv[2]));
  if (argc == 3 && strcmp(argv[1], kTourChild) == 0) return tourChild();
  // Saves go to a folder of the benchmark's own (its children's too); sound to OpenAL's silent backend.
  zrbench::TempFolder home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  if (!g_startSeconds.empty()) printStart();
  printf("frame time over %ld frames, with all %zu of the player's plug-ins: %.3f ms\n", kFrames,
         zrplugins::playerPluginFactories().size(), g_frameMilliseconds);
  if (!g_tourSeconds.empty())
    printf("wall time of a headless run of the tour (%ld frames at 320x480, first launch): %.2f s, the median of %zu "
           "runs\n",
           kTourFrames, zrbench::median(g_tourSeconds), g_tourSeconds.size());
  printPeakMemory();
  return 0;
}
