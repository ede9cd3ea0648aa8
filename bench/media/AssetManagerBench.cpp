// Asking the asset manager for an image it has already loaded, by name, next to a plain std::unordered_map lookup
// of the same names: 100,000 requests per iteration, cycling through 100 names. The manager's request includes
// making and dropping the handle that keeps the image alive, as a loader node does each time it computes.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "PeerReporter.h"
#include "ZREngineAssetManager.h"
#include "ZRGLContext.h"

namespace {

constexpr int kNames = 100;
constexpr int kRequests = 100000;

std::vector<std::string> g_names;
ZREngineAssetManager* g_manager = nullptr;

// Names like a game's: a folder-ish prefix and a numbered frame.
std::vector<std::string> makeNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i) names.push_back("characters/hero_walk_" + std::to_string(i));
  return names;
}

// One small PNG per name, and scripts that answer each name's path.
std::string writeImages(const std::filesystem::path& folder) {
  std::string script = "images = {}\nfunction projectGetImageLoadInfo(name) return images[name], false end\n";
  for (const std::string& name : g_names) {
    std::string file = (folder / (std::to_string(&name - g_names.data()) + ".png")).string();
    FIBITMAP* bitmap = FreeImage_Allocate(4, 4, 32);
    FreeImage_Save(FIF_PNG, bitmap, file.c_str(), 0);
    FreeImage_Unload(bitmap);
    script += "images['" + name + "'] = '" + file + "'\n";
  }
  return script;
}

void UnorderedMapLookup(benchmark::State& state) {
  std::unordered_map<std::string, SGImage> images;
  for (const std::string& name : g_names) images[name] = SGImage();
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      auto found = images.find(g_names[i % kNames]);
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(UnorderedMapLookup)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->DisplayAggregatesOnly(true);

void CachedImageForName(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      auto handle = g_manager->imageForName(g_names[i % kNames].c_str());
      benchmark::DoNotOptimize(handle.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(CachedImageForName)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  auto context = zrbench::makeBenchContext();
  if (!context) return 1;
  g_names = makeNames();
  zrbench::TempFolder folder;
  zrbench::BenchEngine engine("function initEngine() end\n" + writeImages(folder.path()));
  ZREngineAssetManager manager(engine.L());
  g_manager = &manager;
  for (const std::string& name : g_names) {
    if (manager.imageForName(name.c_str()).get()->texture == 0) {
      fprintf(stderr, "image %s did not load\n", name.c_str());
      return 1;
    }
  }
  return zrbench::runWithRatio(argc, argv, "CachedImageForName", "UnorderedMapLookup", 3.0);
}
