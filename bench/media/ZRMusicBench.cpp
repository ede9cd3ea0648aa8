// Per-frame cost of the music manager while a track streams: one update of the stream (applying the wanted state
// and refilling whatever buffers OpenAL has played, decoding included when one is due; it runs on the stream's own
// thread in the player) and the state query a script makes each frame. Goal: under 1 µs each.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZRMusicDecoder.h"
#include "ZRMusicManager.h"
#include "ZRMusicSource.h"
#include "ZRMusicStream.h"
#include "ZROpenAL.h"

namespace {

// Ten seconds of a stereo tone as a WAV file.
std::string writeTrack() {
  std::string path = "/tmp/zrbench-music-" + std::to_string(getpid()) + ".wav";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::vector<short> pcm(44100 * 10 * 2);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>(8000 * std::sin(i / 2 * 2 * M_PI * 440 / 44100));
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  sf_writef_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size() / 2));
  sf_close(file);
  return path;
}

void BM_MusicStreamUpdate(benchmark::State& state) {
  std::string path = writeTrack();
  if (!zrplatform::openALContext()) return state.SkipWithError("no OpenAL device");
  ZRMusicSource source(ZRMusicDecoder::open(path, nullptr));
  for (auto _ : state) benchmark::DoNotOptimize(source.update(true, true, 1.0f));
  unlink(path.c_str());
}
BENCHMARK(BM_MusicStreamUpdate);

void BM_MusicPlayingQuery(benchmark::State& state) {
  std::string path = writeTrack();
  ZRMusicManager manager(ZRMusicStream::open);
  manager.playMusic(path, true);
  if (!manager.isPlaying()) return state.SkipWithError("the track did not start");
  for (auto _ : state) benchmark::DoNotOptimize(manager.isPlaying());
  manager.stopMusic();
  unlink(path.c_str());
}
BENCHMARK(BM_MusicPlayingQuery);

}  // namespace

int main(int argc, char** argv) {
  setenv("ALSOFT_DRIVERS", "null", 0);  // no sound card needed unless one is chosen
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
