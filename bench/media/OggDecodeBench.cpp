// Decoding a 60 s Ogg Vorbis file into a sound, next to a bare vorbisfile decode loop over the same file.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "OggVorbisWriter.h"
#include "PeerReporter.h"
#include "SGSound.h"
#include "ZROpenAL.h"

namespace {

std::string g_ogg;

// 60 s of stereo music-like sound at 44.1 kHz: two drifting tones over a little noise. Freeing these 21 MB of
// samples raises glibc's mmap and trim thresholds, as a game's first large asset does, so the loads measured
// below reuse memory the process already holds; a first load into untouched memory also pays a page fault for
// every 4 KiB of the decode blocks and of OpenAL's copy, which on some virtual machines costs more than decoding.
std::string writeSixtySeconds() {
  const int rate = 44100, frames = rate * 60;
  std::vector<float> samples;
  samples.reserve(static_cast<size_t>(frames) * 2);
  std::minstd_rand random(3);
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    double noise = (static_cast<double>(random() % 2001) / 1000.0 - 1.0) * 0.05;
    samples.push_back(static_cast<float>(0.3 * std::sin(2 * M_PI * (220 + 20 * std::sin(t)) * t) + noise));
    samples.push_back(static_cast<float>(0.3 * std::sin(2 * M_PI * (330 + 15 * std::cos(t)) * t) + noise));
  }
  std::string path = (std::filesystem::temp_directory_path() / "zr-bench-60s.ogg").string();
  return zrtest::encodeOggVorbis(path, 2, rate, samples, 0.5f) ? path : std::string();
}

void VorbisfileDecode(benchmark::State& state) {
  std::vector<char> block(131072);
  for (auto _ : state) {
    OggVorbis_File file;
    if (ov_fopen(g_ogg.c_str(), &file) != 0) {
      state.SkipWithError("ov_fopen failed");
      break;
    }
    int section = 0;
    long total = 0;
    for (long got; (got = ov_read(&file, block.data(), static_cast<int>(block.size()), 0, 2, 1, &section)) != 0;) {
      if (got > 0) total += got;
    }
    benchmark::DoNotOptimize(total);
    ov_clear(&file);
  }
}
BENCHMARK(VorbisfileDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->DisplayAggregatesOnly(true);

void SoundLoad(benchmark::State& state) {
  for (auto _ : state) {
    SGSound sound;
    if (!sound.loadFromFile(g_ogg.c_str())) {
      state.SkipWithError("load failed");
      break;
    }
  }
}
BENCHMARK(SoundLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (!zrplatform::openALContext()) {
    fprintf(stderr, "no OpenAL device (try ALSOFT_DRIVERS=null)\n");
    return 1;
  }
  g_ogg = writeSixtySeconds();
  if (g_ogg.empty()) {
    fprintf(stderr, "could not write the Ogg Vorbis file\n");
    return 1;
  }
  int status = zrbench::runWithRatio(argc, argv, "SoundLoad", "VorbisfileDecode", 1.1);
  std::filesystem::remove(g_ogg);
  return status;
}
