// The overlay's cost per display tick (advance, then draw over an 800 × 600 game frame): with nothing shown
// (goal: under 2 µs), and with the loading indicator turning on its rounded square. The latter is timed as a
// whole frame (a cleared game frame, the overlay, the driver finishing) next to the same frame without the
// overlay, since the software renderer does the pixel work only when the frame finishes.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "ZRGLContext.h"
#include "ZROverlay.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kTick = 1.0 / 60.0;
constexpr double kNothingShownGoalMicroseconds = 2.0;

double g_nothingShown = 0.0;
double g_gameFrame = 0.0;
double g_withIndicator = 0.0;
double g_overlayPart = 0.0;

// Runs one tick per iteration and answers the mean time of a tick in microseconds.
template <class Tick>
double timeTicks(benchmark::State& state, Tick tick) {
  long ticks = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    tick();
    ++ticks;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ticks ? seconds * 1e6 / static_cast<double>(ticks) : 0.0;
}

void gameFrame() {
  glClearColor(0.2f, 0.4f, 0.3f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void NothingShown(benchmark::State& state) {
  zroverlay::Overlay overlay;
  g_nothingShown = timeTicks(state, [&] {
    overlay.advance(kTick);
    overlay.draw(kWidth, kHeight, 1.0f);
  });
}
BENCHMARK(NothingShown);

void GameFrameAlone(benchmark::State& state) {
  g_gameFrame = timeTicks(state, [] {
    gameFrame();
    glFinish();
  });
}
BENCHMARK(GameFrameAlone);

void GameFrameWithIndicator(benchmark::State& state) {
  zroverlay::Overlay overlay;
  auto square = std::make_shared<zroverlay::View>(zroverlay::Rect{kWidth - 41.0f, kHeight - 41.0f, 41, 41});
  square->setBackgroundColor(zroverlay::Color::black(0.5f));
  square->setCornerRadius(8.0f);
  auto wheel = std::make_shared<zroverlay::ActivityIndicator>(zroverlay::Rect{2, 2, 37, 37});
  square->addChild(wheel);
  overlay.root().addChild(square);
  wheel->startAnimating();
  double overlaySeconds = 0.0;
  long ticks = 0;
  g_withIndicator = timeTicks(state, [&] {
    gameFrame();
    auto start = std::chrono::steady_clock::now();
    overlay.advance(kTick);
    overlay.draw(kWidth, kHeight, 1.0f);
    overlaySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++ticks;
    glFinish();
  });
  g_overlayPart = ticks ? overlaySeconds * 1e6 / static_cast<double>(ticks) : 0.0;
}
BENCHMARK(GameFrameWithIndicator);

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto context = zrplatform::ZRGLContext::create(2, kWidth, kHeight, &error);
  if (!context) {
    fprintf(stderr, "no OpenGL ES 2.0 context: %s\n", error.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printf("nothing shown: %.3f µs a tick (goal under %.1f µs: %s)\n", g_nothingShown, kNothingShownGoalMicroseconds,
         g_nothingShown < kNothingShownGoalMicroseconds ? "met" : "not met");
  printf("indicator turning: %.1f µs a tick in advance and draw; the whole frame %.1f µs against %.1f µs for the "
         "game frame alone\n",
         g_overlayPart, g_withIndicator, g_gameFrame);
  return 0;
}
