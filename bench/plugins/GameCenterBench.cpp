// Scores reported from the scripts to the local game-services store, as the player runs it: the game-services
// plug-in over a game view controller (off-screen, headless), its metrics tags and pending-work file, the store's
// SQLite file. Each iteration reports 100 scores through `callbacks.callExternalFunction` and waits until every
// one is confirmed. What counts is the main thread's own processor time per report (the store's writes and the
// file's saves run on their workers; the answers are handled a turn of the main queue at a time, as between two
// frames): goal under 100 µs.
#include <benchmark/benchmark.h>
#include <time.h>

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRClock.h"
#include "ZRDeviceProfile.h"
#include "ZRGLSurface.h"
#include "ZRGameCenterSupport.h"
#include "ZRGameViewController.h"
#include "ZRLocalGameService.h"
#include "ZRMainLoop.h"
#include "ZRMainQueue.h"

namespace {

constexpr int kReportsPerIteration = 100;
constexpr double kGoalMicroseconds = 100.0;

const char* const kEngine = R"(
function initEngine() end
function loadProject() game = { attributes = { displaySize = { width = { _value = 320 }, height = { _value = 480 } } } }
  devices = setmetatable({}, { __index = function() return function() end end }) end
function loadInitialScene() end
function play() end
function update() end
function behaviorInitiatedPause() end
function systemInitiatedPause() end
function deviceOrientationChanged() end
function raiseExternalEvent() end
function touchDown() end function touchMoved() end function touchUp() end function touchCancel() end
function mouseUp() end function accelerated() end
function report(n, base) for i = 1, n do callbacks.callExternalFunction(2, base + i, 'board') end end
)";

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Player {
  zrbench::TempFolder bundle;
  zrbench::TempFolder home;
  std::unique_ptr<zrshell::ZRGameViewController> controller;
  std::shared_ptr<zrplugins::ZRLocalGameService> service;
  std::shared_ptr<zrplugins::ZRGameCenterSupport> plugin;

  Player() {
    setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    std::ofstream(bundle.path() / "Info.plist")
        << "<plist><dict><key>CFBundleIdentifier</key><string>bench.scores</string></dict></plist>";
    std::ofstream(bundle.path() / "engine.lua") << kEngine;
    std::ofstream(bundle.path() / "game.gameproj");
    zrplatform::setMainBundle(bundle.path().string());
    zrplatform::clock::useVirtual();
    zrplatform::mainLoop().useVirtualDisplay(60, false);
    const std::string save = home.path().string() + "/";
    controller = zrshell::ZRGameViewController::initWithSavePath(&save, [](std::string* reason) {
      return zrshell::createOffscreenSurface(640, 960, reason);
    });
    if (!controller) std::exit(1);
    controller->viewDidAppear();
    controller->loadGameFromPath((bundle.path() / "game.gameproj").string());
    controller->play();
    service = zrplugins::ZRLocalGameService::forMainBundle();
    zrplugins::ZRGameCenterServices services;
    services.service = service;
    plugin = zrplugins::ZRGameCenterSupport::create(controller.get(), services);
    plugin->authenticateLocalUser(controller.get());
    zrplatform::mainQueue().drainUntil([this] { return plugin->userAuthenticated() == 1; }, 10.0);
    if (plugin->userAuthenticated() != 1) {
      std::fprintf(stderr, "the local game-services store did not sign in\n");
      std::exit(1);
    }
  }
};

void ReportScores(benchmark::State& state) {
  static Player player;
  lua_State* L = player.controller->gameState()->luaState;
  double mainThread = 0.0;
  int64_t reports = 0;
  for (auto _ : state) {
    const double start = threadSeconds();
    lua_getglobal(L, "report");
    lua_pushinteger(L, kReportsPerIteration);
    lua_pushinteger(L, static_cast<lua_Integer>(reports));
    lua_pcall(L, 2, 0, 0);
    // As the frame loop does: the answers that came meanwhile are handled in one turn of the main queue. Waiting
    // for the store's worker takes none of the main thread's processor time.
    while (!player.plugin->pendingScores().empty()) {
      player.service->waitUntilIdle();
      zrplatform::mainQueue().drain();
    }
    mainThread += threadSeconds() - start;
    reports += kReportsPerIteration;
  }
  zrbench::setCallsPerIteration(state, kReportsPerIteration);
  const double perReport = mainThread / static_cast<double>(reports) * 1e6;
  state.counters["main_us_per_report"] = perReport;
  std::printf("Score report: the main thread spends %.1f µs per report (goal: under %.0f µs) %s\n", perReport,
              kGoalMicroseconds, perReport < kGoalMicroseconds ? "met" : "NOT MET");
}

BENCHMARK(ReportScores)->UseRealTime()->Iterations(30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
