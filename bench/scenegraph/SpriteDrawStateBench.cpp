// A frame of a space of 10,000 sprites: every sprite moved (which marks it) and its draw state computed again
// from its 15 ports; and, for comparison, a frame in which every sprite is clean (one flag test each).
#include <benchmark/benchmark.h>

#include <vector>

#include "SGSpace.h"
#include "SGSpriteNode.h"

namespace {

constexpr int kSprites = 10000;

class SpriteSpace {
 public:
  SpriteSpace() : m_space(nullptr, nullptr) {
    for (int i = 0; i < kSprites; ++i) {
      auto* sprite = static_cast<SGSpriteNode*>(m_space.createNode(SGSpriteNodeClass));
      sprite->image.setValue(SGImage(1, 64, 64, SGTextureRect{0.0f, 0.0f, 1.0f, 1.0f}, i % 2), true);
      sprite->color.setColorValue(SGColor{1.0f, 0.5f, 0.25f, 0.5f});
      sprite->width.setValue(32.0f);
      sprite->height.setValue(16.0f);
      m_sprites.push_back(sprite);
    }
    m_space.compute();
  }
  // Moves every sprite, which marks it, as a game moving all of them would.
  void moveAll(float t) {
    for (int i = 0; i < kSprites; ++i) m_sprites[i]->x.setValue(t + static_cast<float>(i));
  }
  void compute() { m_space.compute(); }
  float checksum() const { return m_sprites.back()->drawState().rect.x; }

 private:
  SGSpace m_space;
  std::vector<SGSpriteNode*> m_sprites;
};

SpriteSpace& sprites() {
  static SpriteSpace shared;
  return shared;
}

void DirtySpritesFrame(benchmark::State& state) {
  SpriteSpace& s = sprites();
  float t = 0.0f;
  for (auto _ : state) {
    s.moveAll(t += 1.0f);
    s.compute();
    benchmark::DoNotOptimize(s.checksum());
  }
  state.counters["sprites"] = benchmark::Counter(kSprites, benchmark::Counter::kIsIterationInvariantRate);
}

void CleanSpritesFrame(benchmark::State& state) {
  SpriteSpace& s = sprites();
  s.compute();
  for (auto _ : state) {
    s.compute();
    benchmark::DoNotOptimize(s.checksum());
  }
  state.counters["sprites"] = benchmark::Counter(kSprites, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(DirtySpritesFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(CleanSpritesFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
