// Music files, streamed by the music manager's decoders (vorbisfile for Ogg Vorbis, FFmpeg for the rest) into 16-bit
// PCM of one layout.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "ZRMusicDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrfuzz::InputFile file(".music");
  auto decoder = ZRMusicDecoder::open(file.write(data, size), nullptr);
  if (!decoder) return 0;
  std::vector<int16_t> pcm(4096 * 2);
  while (size_t frames = decoder->read(pcm.data(), 4096)) {
    zrfuzz::require(decoder->channels() >= 1 && decoder->channels() <= 2, "music is mono or stereo");
    zrfuzz::require(frames <= 4096, "a read fills no more than it was given");
  }
  return 0;
}
