// Builds the fixtures the sound tests write and measure: test tones become sound files through
// libsndfile, the Ogg Vorbis writer or an FFmpeg encoder; OpenAL buffers are rendered through a
// loopback device; and what OpenAL's wave backend writes to disk is read back and measured. Tones
// start as float samples from sine, which toInt16 scales for the 16-bit writers. LoopbackAL makes
// its context current for its lifetime and restores the earlier one when destroyed, so play works
// only while the object lives. renderOpenALToWaveFile must run before the process opens its OpenAL
// device; waitForWaveFile, writtenSince, rms and frequency then examine the growing file.
// AL_ALEXT_PROTOTYPES is defined before any OpenAL header so alext.h declares the loopback
// extension functions called directly here.
#define AL_ALEXT_PROTOTYPES 1
#include "MediaTestSupport.h"

#include <AL/alext.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "OggVorbisWriter.h"

namespace zrtest {

// An ASSERT in a void helper returns only from this function, not from the calling test, so the
// caller carries on after a failed open.
void writeSoundFile(const std::string& path, int format, int channels, int rate, const std::vector<int16_t>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // Passing null to sf_strerror reports the error of the last failed sf_open, which is why the
  // message works although file is null.
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // sf_write_short counts individual shorts, not frames, so samples.size() is the total across all
  // channels.
  EXPECT_EQ(sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size())),
            static_cast<sf_count_t>(samples.size()));
  sf_close(file);
}

void writeOggVorbis(const std::string& path, int channels, int rate, const std::vector<float>& samples) {
  ASSERT_TRUE(encodeOggVorbis(path, channels, rate, samples)) << path;
}

namespace {

// Sends one frame, or null to start draining, then writes every packet the encoder has ready,
// rescaling timestamps from the encoder's 1/rate time base to the stream's, which
// avformat_write_header may have changed.
void encodeFrames(AVCodecContext* encoder, AVFrame* frame, AVFormatContext* output, AVStream* stream) {
  ASSERT_GE(avcodec_send_frame(encoder, frame), 0);
  AVPacket* packet = av_packet_alloc();
  while (avcodec_receive_packet(encoder, packet) >= 0) {
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    av_interleaved_write_frame(output, packet);
  }
  av_packet_free(&packet);
}

}  // namespace

// The steps follow FFmpeg's order: open the encoder, copy its parameters to the stream, open the
// output, write the header, feed frames, drain with a null frame, and write the trailer before
// freeing anything.
void writeWithFFmpeg(const std::string& path, const char* codecName, int channels, int rate,
                     const std::vector<int16_t>& samples) {
  const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
  ASSERT_NE(codec, nullptr) << codecName;
  AVFormatContext* output = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&output, nullptr, nullptr, path.c_str()), 0);
  AVStream* stream = avformat_new_stream(output, nullptr);
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->sample_rate = rate;
  av_channel_layout_default(&encoder->ch_layout, channels);
  // Takes the encoder's first listed sample format, or interleaved 16-bit when it lists none; the
  // check below rejects any whose packed form is neither 16-bit nor float.
  encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  encoder->time_base = AVRational{1, rate};
  ASSERT_GE(avcodec_open2(encoder, codec, nullptr), 0);
  avcodec_parameters_from_context(stream->codecpar, encoder);
  stream->time_base = encoder->time_base;
  ASSERT_GE(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(output, nullptr), 0);

  // The encoders used here take 16-bit or float samples, interleaved or planar.
  const bool planar = av_sample_fmt_is_planar(encoder->sample_fmt);
  const AVSampleFormat packed = av_get_packed_sample_fmt(encoder->sample_fmt);
  ASSERT_TRUE(packed == AV_SAMPLE_FMT_S16 || packed == AV_SAMPLE_FMT_FLT) << av_get_sample_fmt_name(packed);
  // Places one sample: planar formats keep one plane per channel indexed by frame, packed ones
  // interleave in plane 0. With stereo, frame 3 channel 1 goes to slot 7 packed, or plane 1 slot 3
  // planar. Float formats get value/32768, so -32768 becomes -1.0.
  auto store = [&](AVFrame* frame, int channel, int index, int16_t value) {
    int slot = planar ? index : index * channels + channel;
    uint8_t* plane = frame->data[planar ? channel : 0];
    if (packed == AV_SAMPLE_FMT_S16)
      reinterpret_cast<int16_t*>(plane)[slot] = value;
    else
      reinterpret_cast<float*>(plane)[slot] = static_cast<float>(value) / 32768.0f;
  };
  // Encoders with a fixed frame_size must get exactly that many samples per frame except the last;
  // others take 1024 at a time.
  const int perFrame = encoder->frame_size > 0 ? encoder->frame_size : 1024;
  // Trailing samples that do not fill a whole frame across all channels are dropped by this
  // division.
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  AVFrame* frame = av_frame_alloc();
  for (size_t start = 0; start < frames; start += static_cast<size_t>(perFrame)) {
    // The last frame is short: 2500 frames at 1024 per frame give 1024, 1024 and 452.
    int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(perFrame), frames - start));
    frame->nb_samples = count;
    frame->format = encoder->sample_fmt;
    // av_frame_unref at the end of each pass resets format, layout and rate, so they are set again
    // before av_frame_get_buffer allocates the planes.
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    frame->sample_rate = rate;
    ASSERT_GE(av_frame_get_buffer(frame, 0), 0);
    for (int i = 0; i < count; ++i) {
      for (int c = 0; c < channels; ++c) store(frame, c, i, samples[(start + static_cast<size_t>(i)) * channels + c]);
    }
    // With a 1/rate time base, pts counts sample frames: the second 1024-sample frame starts at
    // 1024.
    frame->pts = static_cast<int64_t>(start);
    encodeFrames(encoder, frame, output, stream);
    av_frame_unref(frame);
  }
  // A null frame flushes the packets the encoder still holds before the trailer is written.
  encodeFrames(encoder, nullptr, output, stream);
  av_write_trailer(output);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  avio_closep(&output->pb);
  avformat_free_context(output);
}

// Sample i is amplitude*sin(2π·hertz·i/rate), copied to each channel, giving count*channels
// interleaved values; at 441 Hz and 22050 Hz one cycle spans 50 samples.
std::vector<float> sine(int count, int channels, int rate, double hertz, double amplitude) {
  std::vector<float> samples;
  samples.reserve(static_cast<size_t>(count) * channels);
  for (int i = 0; i < count; ++i) {
    auto value = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hertz * i / rate));
    for (int c = 0; c < channels; ++c) samples.push_back(value);
  }
  return samples;
}

std::vector<int16_t> toInt16(const std::vector<float>& samples) {
  std::vector<int16_t> out;
  out.reserve(samples.size());
  // Rounds after scaling by 32767, so for inputs in -1..1, 1.0 becomes 32767 and -1.0 becomes
  // -32767.
  for (float s : samples) out.push_back(static_cast<int16_t>(std::lround(s * 32767.0f)));
  return out;
}

// Queries the current context, so the buffer must belong to it; size is in bytes, so 65536 mono
// 16-bit samples report 131072.
BufferFacts bufferFacts(ALuint buffer) {
  BufferFacts facts;
  alGetBufferi(buffer, AL_SIZE, &facts.size);
  alGetBufferi(buffer, AL_BITS, &facts.bits);
  alGetBufferi(buffer, AL_CHANNELS, &facts.channels);
  alGetBufferi(buffer, AL_FREQUENCY, &facts.frequency);
  return facts;
}

int openFileCount() {
  int count = 0;
  // The directory iterator holds a descriptor of its own while walking, but it does so on every
  // call, so counts taken before and after a test still compare.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// The earlier context is recorded first so the destructor can restore it even when the device or
// context fails to open; ok() reports only whether the context exists.
LoopbackAL::LoopbackAL(int rate) {
  m_previous = alcGetCurrentContext();
  m_device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!m_device) return;
  // Mono float output at rate, in a zero-terminated attribute list; play's vector of one float per
  // frame matches this format.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, rate, 0};
  m_context = alcCreateContext(m_device, attributes);
  if (m_context) alcMakeContextCurrent(m_context);
}

// The earlier context is made current again before this one is destroyed, since OpenAL does not
// destroy a context that is still current.
LoopbackAL::~LoopbackAL() {
  alcMakeContextCurrent(m_previous);
  if (m_context) alcDestroyContext(m_context);
  if (m_device) alcCloseDevice(m_device);
}

// A head-relative source at its default position plays without distance attenuation or panning;
// alcRenderSamplesSOFT renders synchronously, so out holds exactly frames samples from the start
// of the buffer. The buffer is detached before the source is deleted, leaving it free for the
// caller to delete.
std::vector<float> LoopbackAL::play(ALuint buffer, int frames) {
  ALuint source = 0;
  alGenSources(1, &source);
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcePlay(source);
  std::vector<float> out(static_cast<size_t>(frames));
  alcRenderSamplesSOFT(m_device, out.data(), frames);
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  alDeleteSources(1, &source);
  return out;
}

// Averages samples[begin, end) and gives 0 for an empty or reversed range; unlike rms, end is not
// clamped and must not exceed the size.
double mean(const std::vector<float>& samples, size_t begin, size_t end) {
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += samples[i];
  return end > begin ? sum / static_cast<double>(end - begin) : 0.0;
}

// Writes an openal-soft config naming the wave backend and its output, then points ALSOFT_CONF and
// ALSOFT_DRIVERS at it. Prefix "mix" in process 1234 gives /tmp/mix-1234.conf and
// /tmp/mix-1234.wav, so concurrent test processes use separate files.
std::string renderOpenALToWaveFile(const std::string& prefix, const char* channels, int rate) {
  // The lambda given to atexit cannot capture, so it reads the path from this static.
  static std::string file;  // for the removal at exit
  std::string base = "/tmp/" + prefix + "-" + std::to_string(getpid());
  file = base + ".wav";
  std::ofstream(base + ".conf") << "[general]\nchannels=" << channels << "\nsample-type=int16\nfrequency=" << rate
                                << "\n[wave]\nfile=" << file << "\n";
  setenv("ALSOFT_CONF", (base + ".conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  atexit([] { unlink(file.c_str()); });
  return file;
}

// Returns at once if the file does not exist. The target is the current size plus twice the sum of
// one block (at least 4096) and 8192: with 4096-byte blocks it waits for 24576 more bytes,
// checking every 10 ms.
void waitForWaveFile(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) return;
  // The buffer is one block; each mix is far smaller than 8 KiB. Twice their sum has certainly flushed both.
  const off_t target = file.st_size + 2 * (std::max<off_t>(file.st_blksize, 4096) + 8192);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The loop also ends if stat fails, for instance when the file has been removed.
  while (stat(path.c_str(), &file) == 0 && file.st_size < target && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string writeLevelWave(const std::string& path, size_t count, int16_t level) {
  writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, std::vector<int16_t>(count, level));
  return path;
}

// Decodes little-endian 16-bit pairs from byte begin; end is clamped to the string's size and an
// odd last byte is ignored. Bytes 0x34 0x12 give 4660; 0xFF 0xFF gives -1.
Samples samplesOf(const std::string& bytes, size_t begin, size_t end) {
  Samples samples;
  for (size_t i = begin; i + 2 <= std::min(end, bytes.size()); i += 2)
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  return samples;
}

Samples dataSamples(const std::string& bytes) {
  // The first "data" in the bytes is taken as the chunk tag, and its 8 bytes of tag and size are
  // skipped.
  size_t data = bytes.find("data");
  return data == std::string::npos ? Samples() : samplesOf(bytes, data + 8, bytes.size());
}

// If the file grew, the new samples are the bytes past the old end. Otherwise they start at byte
// 8, and their end is found by trimming trailing bytes equal in both reads, never below byte 8; a
// new trailing byte that equals the old one counts as unchanged.
Samples writtenSince(const std::string& before, const std::string& after) {
  if (after.size() > before.size()) return samplesOf(after, before.size(), after.size());
  size_t last = after.size();
  while (last > 8 && after[last - 1] == before[last - 1]) --last;
  return samplesOf(after, 8, last);
}

// end is clamped to the sample count and an empty range gives 0; a constant level of 1000 gives
// 1000, and a sine gives about 0.707 of its peak.
double rms(const Samples& samples, size_t begin, size_t end) {
  double energy = 0;
  end = std::min(end, samples.size());
  for (size_t i = begin; i < end; ++i) energy += double(samples[i]) * samples[i];
  return end > begin ? std::sqrt(energy / (end - begin)) : 0;
}

// A crossing counts when the signal, after dipping below -1000, rises above 1000, so small noise
// around zero is ignored and signals within ±1000 give 0. Crossings times rate over length gives
// hertz: 100 crossings in 22050 samples at 22050 Hz is 100 Hz.
double frequency(const Samples& samples, int rate) {
  int crossings = 0;
  bool low = false;
  for (int16_t sample : samples) {
    if (sample < -1000) low = true;
    if (low && sample > 1000) {
      ++crossings;
      low = false;
    }
  }
  return samples.empty() ? 0 : crossings * double(rate) / samples.size();
}

}  // namespace zrtest
