// Helpers for the sound tests: sound files written by the test (libsndfile, libvorbis, FFmpeg encoders), buffer
// facts, and an OpenAL loopback device that renders what a buffer plays.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zrtest {

// Writes interleaved 16-bit samples with libsndfile in `format` (SF_FORMAT_* of container, encoding and endianness).
void writeSoundFile(const std::string& path, int format, int channels, int rate, const std::vector<int16_t>& samples);
// Writes interleaved samples in -1..1 as Ogg Vorbis.
void writeOggVorbis(const std::string& path, int channels, int rate, const std::vector<float>& samples);
// Encodes interleaved 16-bit samples with the FFmpeg encoder `codec` into a container chosen by the path's suffix.
void writeWithFFmpeg(const std::string& path, const char* codec, int channels, int rate,
                     const std::vector<int16_t>& samples);

// `count` samples of a sine of `hertz` at `rate`, at `amplitude` (0..1), repeated for each of `channels`.
std::vector<float> sine(int count, int channels, int rate, double hertz, double amplitude);
std::vector<int16_t> toInt16(const std::vector<float>& samples);

struct BufferFacts {
  ALint size = 0;
  ALint bits = 0;
  ALint channels = 0;
  ALint frequency = 0;
};
BufferFacts bufferFacts(ALuint buffer);

// Open descriptors of this process, for leak checks.
int openFileCount();

// A loopback OpenAL device rendering mono floats at `rate`, current while alive; the process-wide context comes
// back afterwards.
class LoopbackAL {
 public:
  explicit LoopbackAL(int rate);
  ~LoopbackAL();
  bool ok() const { return m_context != nullptr; }
  // Plays `buffer` once from the start and renders `frames` output samples.
  std::vector<float> play(ALuint buffer, int frames);

 private:
  ALCdevice* m_device = nullptr;
  ALCcontext* m_context = nullptr;
  ALCcontext* m_previous = nullptr;
};

double mean(const std::vector<float>& samples, size_t begin, size_t end);

}  // namespace zrtest
