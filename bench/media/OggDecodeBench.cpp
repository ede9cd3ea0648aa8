// Decoding a 60 s Ogg Vorbis file into a sound, next to a bare vorbisfile decode loop over the same file.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "RatioReporter.h"
#include "SGSound.h"
#include "ZROpenAL.h"

namespace {

std::string g_ogg;

// 60 s of stereo music-like sound at 44.1 kHz: two drifting tones over a little noise.
std::string writeSixtySeconds() {
  const int rate = 44100, frames = rate * 60;
  std::string path = (std::filesystem::temp_directory_path() / "zr-bench-60s.ogg").string();
  FILE* out = fopen(path.c_str(), "wb");
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, 2, rate, 0.5f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  ogg_page page;
  auto writePage = [&] {
    fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
    fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
  };
  ogg_packet headers[3];
  vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
  for (auto& header : headers) ogg_stream_packetin(&stream, &header);
  while (ogg_stream_flush(&stream, &page)) writePage();
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) writePage();
      }
    }
  };
  std::minstd_rand random(3);
  for (int start = 0; start < frames; start += 4096) {
    int count = std::min(4096, frames - start);
    float** input = vorbis_analysis_buffer(&dsp, count);
    for (int i = 0; i < count; ++i) {
      double t = static_cast<double>(start + i) / rate;
      double noise = (static_cast<double>(random() % 2001) / 1000.0 - 1.0) * 0.05;
      input[0][i] = static_cast<float>(0.3 * std::sin(2 * M_PI * (220 + 20 * std::sin(t)) * t) + noise);
      input[1][i] = static_cast<float>(0.3 * std::sin(2 * M_PI * (330 + 15 * std::cos(t)) * t) + noise);
    }
    vorbis_analysis_wrote(&dsp, count);
    drain();
  }
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page)) writePage();
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  fclose(out);
  return path;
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
  // Loading a sound writes its samples into memory the process has not touched yet (the decode blocks and
  // OpenAL's copy); on machines where first-touch page faults are dear, that dominates. ZR_BENCH_WARM_MALLOC=1
  // keeps freed memory in the process, showing the decoding overhead alone.
  if (const char* warm = getenv("ZR_BENCH_WARM_MALLOC"); warm && *warm == '1') {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
  }
  if (!zrplatform::openALContext()) {
    fprintf(stderr, "no OpenAL device (try ALSOFT_DRIVERS=null)\n");
    return 1;
  }
  g_ogg = writeSixtySeconds();
  int status = zrbench::runWithRatio(argc, argv, "SoundLoad", "VorbisfileDecode", 1.1);
  std::filesystem::remove(g_ogg);
  return status;
}
