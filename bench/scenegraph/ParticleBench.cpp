// One frame of a 10,000-particle emitter: the node takes its inputs, then every particle is advanced to the
// frame's time as a render manager does before drawing it (alive ones described, spent ones born again).
#include <benchmark/benchmark.h>

#include "SGParticleSystemNode.h"
#include "ZRRandom.h"

namespace {

constexpr int32_t kParticles = 10000;
constexpr float kFrame = 1.0f / 60.0f;

void ParticleFrame(benchmark::State& state) {
  zrEngineRandom().seed(1);
  SGParticleSystemNode node;
  node.numParticles.storeValue(kParticles);
  node.lifestart.storeValue(1.0f);
  node.lifetime.storeValue(1.0f);
  node.spawnParticles.storeValue(true);
  node.direction.storeValue(60.0f);
  node.speed.storeValue(120.0f);
  node.gravityY.storeValue(-200.0f);
  node.angularVelocity.storeValue(90.0f);
  node.size.storeValue(8.0f);
  node.sizeTarget.storeValue(2.0f);
  node.sizeTransitionTime.storeValue(0.8f);
  node.colorTarget.storeValue(SGColor{1.0f, 0.5f, 0.0f, 0.0f});
  node.colorTransitionTime.storeValue(0.8f);
  float now = 0.0f;
  int64_t drawn = 0;
  for (auto _ : state) {
    now += kFrame;
    node.time.setValue(now);
    node.compute();
    bool spawn = node.spawnParticles.boolValue();
    SGParticle* particles = node.particles();
    SGParticleQuad quad;
    for (int32_t i = 0; i < node.particleCount(); ++i) {
      if (node.advanceParticle(particles[i], now, spawn, false, quad)) {
        ++drawn;
        benchmark::DoNotOptimize(quad);
      }
    }
  }
  state.counters["particles"] =
      benchmark::Counter(static_cast<double>(kParticles), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["drawn per frame"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(ParticleFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

BENCHMARK_MAIN();
