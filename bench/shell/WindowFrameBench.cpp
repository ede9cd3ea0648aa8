// An empty game in a real window (under an Xvfb of the benchmark's own when no display is set): the time from
// start to the first frame shown, and the shell's own share of a frame, from the tick to the present (the driver's
// present itself is not counted), each printed with its goal.
//
// A fresh process pays for setting up SDL, the X connection and the GL driver (Mesa's llvmpipe loads and
// initialises LLVM, compiles the first shader program and rasterises the first frame on the processor); any
// program that shows an OpenGL ES 2.0 frame in a window pays the same. That floor is measured on its own, and the
// player's share is what its start takes beyond it: both are timed alike, in processes forked from the same parent,
// from the child's first instruction to its first frame presented, in pairs whose order alternates.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Bundle.h"
#include "ChildProcess.h"
#include "Player.h"
#include "SGRenderManagerES2.h"
#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRGameViewController.h"
#include "ZRSDL.h"
#include "ZRWindowEvents.h"
#include "ZRWindowSurface.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 600;
constexpr int kStarts = 7;  // fresh processes of each kind; their medians are printed
constexpr double kFrameGoalMs = 0.5;
constexpr double kFirstFrameGoalMs = 150;
constexpr int kWidth = 640, kHeight = 960;  // the default device, 320x480 points at scale 2

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using zrbench::median;

// ---- Start to the first frame, each in a fresh process

// The set-up any program pays to show its first OpenGL ES 2.0 frame in a window, in the order it is paid.
enum Step { kVideo, kWindow, kShader, kPresent, kSteps };
const char* const kStepNames[kSteps] = {
    "SDL's video and the X connection",
    "the window and its ES 2.0 context (SDL loads the GL driver: Mesa, LLVM)",
    "the first shader program (llvmpipe starts LLVM and compiles it)",
    "the first clear and present (llvmpipe rasterises its first frame: its threads start, its memory is touched)",
};
using Steps = std::array<double, kSteps>;

// Runs `measure` in a child process (the driver is loaded afresh there) and hands back what it measured.
template <class Result, class Measure>
Result inFreshProcess(Measure measure) {
  Result result{};
  int fds[2];
  if (pipe(fds) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);  // the engine's log lines
    const Result measured = measure();
    [[maybe_unused]] ssize_t written = write(fds[1], &measured, sizeof measured);
    _exit(0);
  }
  close(fds[1]);
  if (read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) result = Result{};
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return result;
}

Steps windowFloor() {
  Steps steps{};
  auto start = Clock::now();
  auto next = [&](Step step) {
    steps[step] = msSince(start);
    start = Clock::now();
  };
  if (zrshell::sdlLoad(nullptr)) zrshell::sdl().SDL_InitSubSystem(SDL_INIT_VIDEO);
  next(kVideo);
  std::string error;
  auto surface = zrshell::WindowSurface::create(kWidth, kHeight, "zrplayer bench", &error);
  if (!surface) return Steps{};
  next(kWindow);
  SGRenderManagerES2_setUpGL();
  glFinish();
  next(kShader);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  surface->present();
  next(kPresent);
  return steps;
}

// The player's start, timed as the floor is: the bundle and device set, the window and the engine made (start()
// returns), until its first frame (the start-up screen; the game loads behind it afterwards) has been presented.
struct PlayerStart {
  double started = -1;  // start() returned
  double shown = -1;    // the first frame presented
};

PlayerStart playerStart(const zrplayer::BundleLayout& bundle) {
  PlayerStart times;
  const auto start = Clock::now();
  zrplayer::Player player(zrplayer::PlayerOptions(), bundle, zrplayer::EventScript());
  volatile bool shown = false;
  player.setFramePresentedHandler([&] {
    if (shown) return;
    times.shown = msSince(start);
    shown = true;
  });
  std::string error;
  if (!player.start(&error)) return {};
  times.started = msSince(start);
  player.run(&shown);
  return times;
}

// ---- The frame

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

double g_frameMs = 0;

void WindowFrames(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    zrplatform::mainLoop().useRealDisplay(1000);  // ticks as fast as the window takes them
    auto controller = zrshell::ZRGameViewController::initWithSavePath(nullptr, [&](std::string* reason) {
      return zrshell::WindowSurface::create(kWidth, kHeight, "zrplayer bench", reason);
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
    FrameTimer timer;
    bool first = true;
    view->setWillPresentHandler([&] {
      if (!first) timer.presenting();
      first = false;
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

const char* verdict(bool met) { return met ? "met" : "not met"; }

}  // namespace

int main(int argc, char** argv) {
  zrbench::TempFolder bundleFolder, home;
  const std::string folder = bundleFolder.path().string();
  std::ofstream(folder + "/Info.plist") << "<plist><dict><key>CFBundleIdentifier</key><string>bench.empty"
                                           "</string></dict></plist>";
  std::ofstream(folder + "/engine.lua")
      << "function loadProject() game = { attributes = { displaySize = { width = { _value = 320 }, "
         "height = { _value = 480 } } } } end\nfunction update(dt) end\n";
  std::ofstream(folder + "/empty.gameproj");
  std::string error;
  const auto bundle = zrplayer::inspectBundle(folder, &error);
  if (!bundle) {
    fprintf(stderr, "the empty game: %s\n", error.c_str());
    return 1;
  }
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  setenv("ALSOFT_DRIVERS", "null", 0);
  std::unique_ptr<zrtest::XvfbServer> xvfb;
  const char* display = getenv("DISPLAY");
  if (!display || !*display) {
    xvfb = std::make_unique<zrtest::XvfbServer>("1280x1024x24");
    if (xvfb->display().empty()) {
      fprintf(stderr, "no display and no Xvfb\n");
      return 1;
    }
    setenv("DISPLAY", xvfb->display().c_str(), 1);
  }

  // Each start is paired with a floor measured next to it, first one then the other, so both meet the same load
  // on a busy machine.
  std::vector<double> floors, starts, shares, startedShares, frameShares;
  std::array<std::vector<double>, kSteps> steps;
  for (int i = 0; i < kStarts; ++i) {
    Steps floor{};
    if (i % 2 == 0) floor = inFreshProcess<Steps>(windowFloor);
    const PlayerStart start = inFreshProcess<PlayerStart>([&] { return playerStart(*bundle); });
    if (i % 2 == 1) floor = inFreshProcess<Steps>(windowFloor);
    double total = 0;
    for (int s = 0; s < kSteps; ++s) {
      steps[s].push_back(floor[s]);
      total += floor[s];
    }
    floors.push_back(total);
    starts.push_back(start.shown);
    if (total <= 0 || start.started <= 0 || start.shown <= 0) continue;
    shares.push_back(start.shown - total);
    // Its two parts, each beside the floor's steps it pays too.
    startedShares.push_back(start.started - floor[kVideo] - floor[kWindow]);
    frameShares.push_back(start.shown - start.started - floor[kShader] - floor[kPresent]);
  }

  zrplatform::setMainBundle(folder);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double start = median(starts), floor = median(floors), share = median(shares);
  printf("start to first frame shown in a %dx%d window, median of %d fresh processes: %.1f ms\n", kWidth, kHeight,
         kStarts, start);
  printf("  of which the set-up any ES 2.0 window pays on this machine, measured alone: %.1f ms\n", floor);
  for (int s = 0; s < kSteps; ++s) printf("    %.1f ms  %s\n", median(steps[s]), kStepNames[s]);
  // The player's first frame pays every step of the floor and more, so a share below zero is a fault of the
  // measure (the two sides were not timed alike), never a result.
  const bool measured = !shares.empty() && share >= 0;
  printf("  the player's own share (the engine and the start-up screen's first frame; the median of the pairs' "
         "differences): %.1f ms (goal under %.0f ms: %s)\n",
         share, kFirstFrameGoalMs,
         measured ? verdict(share < kFirstFrameGoalMs) : "not met: no share measured, a figure below zero is a fault "
                                                         "of the measure");
  printf("    %.1f ms  up to its first tick, beside the floor's video, window and context (the metrics session at "
         "launch, the engine and its scripts, the start-up screen)\n",
         median(startedShares));
  printf("    %.1f ms  its first frame, beside the floor's first program and present (the engine's program and the "
         "overlay's, the start-up screen drawn, a tick of the display waited for)\n",
         median(frameShares));
  printf("an empty game's frame, tick to present, over %d frames: %.3f ms (goal under %.1f ms: %s)\n", kFrames,
         g_frameMs, kFrameGoalMs, verdict(g_frameMs < kFrameGoalMs));
  return 0;
}
