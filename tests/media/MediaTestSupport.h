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
// Writes `count` samples of a constant `level` as a mono 16-bit WAV file at 8000 Hz; returns the path.
std::string writeLevelWave(const std::string& path, size_t count, int16_t level);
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

// Points OpenAL at its wave backend, which writes what the device mixes (16-bit samples of `channels`, "mono" or
// "stereo", at `rate`) into a file named after `prefix` and this process; returns the file's path. The process's
// device opens once, on first use, so this runs before anything opens it (from a static initialiser); the file
// is removed when the process ends.
std::string renderOpenALToWaveFile(const std::string& prefix, const char* channels, int rate);

// Waits until everything the device had mixed by now is in the wave file at `path`, as the file keeps growing
// while the device runs: the backend writes through a stdio buffer, so what it mixed lags by up to one buffer and
// one mix. Gives up after five seconds (a device that writes nothing more).
void waitForWaveFile(const std::string& path);

// Reading what the wave backend wrote (16-bit little-endian samples).
using Samples = std::vector<int16_t>;
// The samples of `bytes` from byte `begin` to byte `end`.
Samples samplesOf(const std::string& bytes, size_t begin, size_t end);
// The samples after the file's "data" header.
Samples dataSamples(const std::string& bytes);
// The samples the device wrote after `before` was read. This openal-soft rewrites the header's sizes when the
// device is paused and leaves the file positioned there, so what it mixes after a resume is written from byte 8
// on; a backend that appends instead leaves it at the end.
Samples writtenSince(const std::string& before, const std::string& after);
// The root mean square of samples[begin, end).
double rms(const Samples& samples, size_t begin, size_t end);
// Upward crossings of a band around zero per second, for samples at `rate`.
double frequency(const Samples& samples, int rate);

}  // namespace zrtest
