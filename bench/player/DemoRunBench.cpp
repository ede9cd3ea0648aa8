// The demo played headless through the player's own classes, as `zrplayer --headless` plays it, with every
// plug-in the player makes: the time from start to the first frame shown (whatever it shows), the time of a
// frame over 600 frames, and the process's peak memory, each printed with its goal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "Bundle.h"
#include "Player.h"
#include "ZRGameViewController.h"
#include "ZRPlayerPlugins.h"

namespace {

constexpr long kFrames = 900;  // the start-up screen's 300, then 600 of the game
constexpr double kFirstFrameGoalSeconds = 0.3;
constexpr double kPeakMemoryGoalMB = 150.0;

// The process's first start pays for what a fresh zrplayer process pays (the GL driver, fonts, codecs); the
// later ones show the game's own share.
double g_coldStartSeconds = -1;
double g_warmStartSeconds = 0;  // summed
int g_warmStarts = 0;
double g_frameMilliseconds = 0;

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

// A player of the demo for `frames` headless frames, not started yet.
std::unique_ptr<zrplayer::Player> demoPlayer(long frames) {
  std::string error;
  auto bundle = zrplayer::inspectBundle(ZR_DEMO_BUNDLE, &error);
  if (!bundle) {
    fprintf(stderr, "the demo cannot be played: %s\n", error.c_str());
    std::exit(1);
  }
  zrplayer::PlayerOptions options;
  options.headless = true;
  options.frames = frames;
  return std::make_unique<zrplayer::Player>(options, *bundle, zrplayer::EventScript());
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

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    QuietStdout quiet;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<zrplayer::Player> player = demoPlayer(kFrames);
    volatile bool shown = false;
    double seconds = 0;
    player->setFramePresentedHandler([&] {
      if (shown) return;
      seconds = secondsSince(start);
      shown = true;
    });
    startOrExit(*player);
    player->run(&shown);  // at once when the first frame was shown as the player started
    if (!shown) {
      fprintf(stderr, "the demo showed no frame in %ld frames\n", kFrames);
      std::exit(1);
    }
    state.SetIterationTime(seconds);
    if (g_coldStartSeconds < 0) {
      g_coldStartSeconds = seconds;
    } else {
      g_warmStartSeconds += seconds;
      ++g_warmStarts;
    }
    state.PauseTiming();
    player.reset();  // shutting the game down is not part of its start
    state.ResumeTiming();
  }
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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

const char* verdict(bool met) { return met ? "met" : "not met"; }

}  // namespace

int main(int argc, char** argv) {
  // Saves go to a folder of the benchmark's own; sound to OpenAL's silent backend.
  zrbench::TempFolder home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  const double warm = g_warmStarts ? g_warmStartSeconds / g_warmStarts : 0.0;
  printf("start to the first frame shown: %.3f s for the process's first start, %.3f s on average after (goal under %.1f s "
         "for the first: %s)\n",
         g_coldStartSeconds, warm, kFirstFrameGoalSeconds, verdict(g_coldStartSeconds < kFirstFrameGoalSeconds));
  printf("frame time over %ld frames, with all %zu of the player's plug-ins: %.3f ms\n", kFrames,
         zrplugins::playerPluginFactories().size(), g_frameMilliseconds);
  printf("peak memory: %.1f MB (goal under %.0f MB: %s)\n", peakMB, kPeakMemoryGoalMB,
         verdict(peakMB < kPeakMemoryGoalMB));
  return 0;
}
