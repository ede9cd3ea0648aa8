// An empty game in a real window (under an Xvfb of the benchmark's own when no display is set): the time from
// start to the first frame shown, and the shell's own share of a frame, from the tick to the present (the
// driver's present itself is not counted), each printed with its goal.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRClock.h"
#include "ZRDeviceProfile.h"
#include "ZRGameViewController.h"
#include "ZRWindowEvents.h"
#include "ZRWindowSurface.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 600;
constexpr double kFrameGoalMs = 0.5;
constexpr double kFirstFrameGoalMs = 150;

double g_firstFrameMs = -1;
double g_frameMs = 0;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times each tick from its start to the moment its frame is handed to the driver.
struct FrameTimer : zrplatform::TickObserver {
  Clock::time_point tickStart;
  double totalMs = 0;
  int frames = 0;
  bool needsTicks() const override { return frames < kFrames; }
  void tickWillStart() override { tickStart = Clock::now(); }
  void presenting() {
    totalMs += msSince(tickStart);
    if (++frames >= kFrames) zrplatform::mainLoop().quit();
  }
};

void WindowFrames(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    std::string error;
    zrplatform::mainLoop().useRealDisplay(1000);  // ticks as fast as the window takes them
    auto controller = zrshell::ZRGameViewController::initWithSavePath(nullptr, [&](std::string* reason) {
      return zrshell::WindowSurface::create(640, 960, "zrplayer bench", reason);
    });
    zrshell::EAGLGameView* view = controller ? controller->gameView() : nullptr;
    if (!view) {
      fprintf(stderr, "no window: %s\n", controller ? controller->surfaceError().c_str() : "no engine state");
      std::exit(1);
    }
    zrshell::WindowEvents events(static_cast<zrshell::WindowSurface&>(view->surface()),
                                 zrplatform::sharedApplication(), zrplatform::mainLoop());
    events.setView(view);
    zrplatform::mainLoop().setEventSource(&events);
    bool first = true;
    FrameTimer timer;
    view->setWillPresentHandler([&] {
      if (first) {
        g_firstFrameMs = msSince(start);
        first = false;
        return;
      }
      timer.presenting();
    });
    controller->viewDidAppear();
    controller->loadGameFromPath(zrplatform::mainBundlePath() + "/empty.gameproj");
    controller->play();  // the first frame, shown at once
    zrplatform::mainLoop().setTickObserver(&timer);
    const auto framesStart = Clock::now();
    zrplatform::mainLoop().run();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - framesStart).count());
    g_frameMs = timer.frames ? timer.totalMs / timer.frames : 0;
    zrplatform::mainLoop().setTickObserver(nullptr);
    zrplatform::mainLoop().setEventSource(nullptr);
  }
  state.counters["frame_ms"] = g_frameMs;
}
BENCHMARK(WindowFrames)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// An X server for the benchmark's life, when no display is given.
pid_t startXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
    _exit(127);
  }
  close(fds[1]);
  char number[32] = {};
  const ssize_t got = read(fds[0], number, sizeof number - 1);
  close(fds[0]);
  if (got <= 0) return -1;
  setenv("DISPLAY", (":" + std::string(number, strcspn(number, "\n"))).c_str(), 1);
  return pid;
}

const char* verdict(bool met) { return met ? "met" : "not met"; }

}  // namespace

int main(int argc, char** argv) {
  zrbench::TempFolder bundle;
  std::ofstream(bundle.path().string() + "/Info.plist") << "<plist><dict><key>CFBundleIdentifier</key><string>bench.empty"
                                                  "</string></dict></plist>";
  std::ofstream(bundle.path().string() + "/engine.lua")
      << "function loadProject() game = { attributes = { displaySize = { width = { _value = 320 }, "
         "height = { _value = 480 } } } } end\nfunction update(dt) end\n";
  std::ofstream(bundle.path().string() + "/empty.gameproj");
  zrplatform::setMainBundle(bundle.path().string());
  setenv("ALSOFT_DRIVERS", "null", 0);
  const char* display = getenv("DISPLAY");
  const pid_t xvfb = display && *display ? 0 : startXvfb();
  if (xvfb < 0) {
    fprintf(stderr, "no display and no Xvfb\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printf("start to first frame in a window: %.1f ms (goal under %.0f ms: %s)\n", g_firstFrameMs, kFirstFrameGoalMs,
         verdict(g_firstFrameMs >= 0 && g_firstFrameMs < kFirstFrameGoalMs));
  printf("an empty game's frame, tick to present, over %d frames: %.3f ms (goal under %.1f ms: %s)\n", kFrames,
         g_frameMs, kFrameGoalMs, verdict(g_frameMs < kFrameGoalMs));
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  return 0;
}
