// Loading and uploading a 2048 × 2048 PNG, next to FreeImage's own decode of the same file.
#include <FreeImage.h>
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "PeerReporter.h"
#include "SGImageProcessor.h"
#include "ZRGLContext.h"

namespace {

// Path of the PNG that main writes before any benchmark runs; both benchmarks read this same file.
std::string g_png;

// A sprite-sheet-like picture: smooth colour, some grain, and alpha that fades at the edges of 64-pixel cells.
std::string writePicture() {
  const int size = 2048;
  FIBITMAP* bitmap = FreeImage_Allocate(size, size, 32);
  // A fixed seed, so every run writes the same picture.
  std::minstd_rand random(11);
  for (int y = 0; y < size; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < size; ++x) {
      int grain = static_cast<int>(random() % 16);
      // Distance to the nearest border of the 64-pixel cell, from 0 to 31; alpha is that times 32,
      // capped at 255. For example, 0 gives 0, 3 gives 96, and 8 or more gives 255.
      int edge = std::min({x % 64, 63 - x % 64, y % 64, 63 - y % 64});
      line[x * 4 + FI_RGBA_RED] = static_cast<BYTE>((x / 8 + grain) & 0xFF);
      line[x * 4 + FI_RGBA_GREEN] = static_cast<BYTE>((y / 8 + grain) & 0xFF);
      line[x * 4 + FI_RGBA_BLUE] = static_cast<BYTE>(((x + y) / 16) & 0xFF);
      line[x * 4 + FI_RGBA_ALPHA] = static_cast<BYTE>(std::min(255, edge * 32));
    }
  }
  std::string path = (std::filesystem::temp_directory_path() / "zr-bench-2048.png").string();
  FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0);
  FreeImage_Unload(bitmap);
  return path;
}

void FreeImageDecode(benchmark::State& state) {
  for (auto _ : state) {
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, g_png.c_str(), 0);
    benchmark::DoNotOptimize(bitmap);
    FreeImage_Unload(bitmap);
  }
}
BENCHMARK(FreeImageDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->DisplayAggregatesOnly(true);

void ImportAndUpload(benchmark::State& state) {
  SGImageProcessor processor;
  for (auto _ : state) {
    auto buffer = processor.import(g_png, 0, false);
    if (!buffer) {
      // Runs with an error are skipped by the ratio reporter, so no ratio is printed for them.
      state.SkipWithError("import failed");
      break;
    }
    buffer->bake();
    // Waits for GL to finish, so the time includes the texture upload and not only queuing it.
    glFinish();
    buffer->freeImage();
  }
}
BENCHMARK(ImportAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  auto context = zrbench::makeBenchContext();
  if (!context) return 1;
  g_png = writePicture();
  // Passes when the median time to import and upload is at most 1.3x the median of FreeImage's
  // decode.
  int status = zrbench::runWithRatio(argc, argv, "ImportAndUpload", "FreeImageDecode", 1.3);
  std::filesystem::remove(g_png);
  return status;
}
