// The audio converter: any file FFmpeg decodes, of one or two channels, becomes 16-bit mono PCM at the file's
// sample rate (stereo mixed down as the mean of both channels), however its frames change format on the way.
// Linear-PCM files libsndfile reads (WAV, AIFF and the like) are mixed down the same way without FFmpeg, which is
// loaded only for the encodings that need it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SGSoundDecoding.h"
#include "SGSoundFile.h"
#include "ZRFFmpeg.h"
#include "ZRFrameConverter.h"
#include "ZRLog.h"

namespace {

struct Input {
  AVFormatContext* format = nullptr;
  ~Input() { ZRFFmpeg().avformat_close_input(&format); }
};
struct Decoder {
  AVCodecContext* codec = nullptr;
  ~Decoder() { ZRFFmpeg().avcodec_free_context(&codec); }
};
struct Packet {
  AVPacket* packet = ZRFFmpeg().av_packet_alloc();
  ~Packet() { ZRFFmpeg().av_packet_free(&packet); }
};
struct Frame {
  AVFrame* frame = ZRFFmpeg().av_frame_alloc();
  ~Frame() { ZRFFmpeg().av_frame_free(&frame); }
};

// Decoded 16-bit mono samples, collected frame by frame at the stream's rate.
class MonoCollector {
 public:
  explicit MonoCollector(int rate) : m_converter(1, rate) {}

  // A frame of more than two channels (the stream may change its layout on the way) is refused, as such a file is.
  bool add(const AVFrame* frame) {
    int channels = frame->ch_layout.nb_channels;
    return channels >= 1 && channels <= 2 && m_converter.convert(frame, &m_samples);
  }
  // Drains what the conversion still holds.
  bool finish() { return m_converter.drain(&m_samples); }
  std::vector<int16_t>& samples() { return m_samples; }

 private:
  ZRFrameConverter m_converter;
  std::vector<int16_t> m_samples;
};

// Hands every frame the decoder has ready to the collector; false when conversion fails.
bool drainFrames(AVCodecContext* codec, AVFrame* frame, MonoCollector* collector) {
  for (;;) {
    int result = ZRFFmpeg().avcodec_receive_frame(codec, frame);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return true;  // a damaged frame is skipped, as the packet before it was
    bool added = collector->add(frame);
    ZRFFmpeg().av_frame_unref(frame);
    if (!added) return false;
  }
}

// A sample in -1..1 as 16-bit PCM, as FFmpeg converts one: peaks past full scale clip, and no number is silence.
int16_t sixteenBit(float sample) {
  if (std::isnan(sample)) return 0;
  const long scaled = std::lrint(std::clamp(sample, -1.0f, 1.0f) * 32768.0f);
  return static_cast<int16_t>(std::min(scaled, 32767L));
}

// Reads a linear-PCM file of one or two channels into 16-bit mono; false, reading nothing, for any other file.
// Samples are read as floating point, which libsndfile scales to -1..1 from every integer width (its integer reads
// of floating-point files would not scale them).
bool readLinearPCMToMono16(const char* path, std::vector<int16_t>* samples, int* rate) {
  SF_INFO info{};
  SGSoundFile file(sf_open(path, SFM_READ, &info));
  if (!file || SGLinearPCMBits(info.format) == 0 || info.channels < 1 || info.channels > 2 || info.samplerate <= 0 ||
      info.samplerate > kSGHighestSampleRate)
    return false;
  constexpr sf_count_t kFrames = 4096;
  std::vector<float> piece(static_cast<size_t>(kFrames * info.channels));
  std::vector<int16_t> mono;
  while (sf_count_t got = sf_readf_float(file.get(), piece.data(), kFrames)) {
    for (sf_count_t i = 0; i < got; ++i) {
      const float* frame = &piece[static_cast<size_t>(i * info.channels)];
      mono.push_back(sixteenBit(info.channels == 1 ? frame[0] : (frame[0] + frame[1]) * 0.5f));
    }
  }
  if (mono.empty()) return false;
  *samples = std::move(mono);
  *rate = info.samplerate;
  return true;
}

bool decodeWithFFmpeg(const char* path, const char* container, std::vector<int16_t>* samples, int* rate) {
  std::string why;
  if (!ZRFFmpegLoad(&why)) {
    LOGI("ExtAudioFileToOpenAL: %s", why.c_str());
    return false;
  }
  Input input;
  const AVInputFormat* format = container ? ZRFFmpeg().av_find_input_format(container) : nullptr;
  if (container && !format) return false;
  if (ZRFFmpeg().avformat_open_input(&input.format, path, format, nullptr) < 0) return false;
  if (ZRFFmpeg().avformat_find_stream_info(input.format, nullptr) < 0) return false;
  const AVCodec* codec = nullptr;
  int stream = ZRFFmpeg().av_find_best_stream(input.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) return false;
  const AVCodecParameters* parameters = input.format->streams[stream]->codecpar;
  if (parameters->ch_layout.nb_channels > 2 || parameters->sample_rate <= 0 ||
      parameters->sample_rate > kSGHighestSampleRate)
    return false;

  Decoder decoder;
  decoder.codec = ZRFFmpeg().avcodec_alloc_context3(codec);
  if (!decoder.codec || ZRFFmpeg().avcodec_parameters_to_context(decoder.codec, parameters) < 0 ||
      ZRFFmpeg().avcodec_open2(decoder.codec, codec, nullptr) < 0)
    return false;

  MonoCollector collector(parameters->sample_rate);
  Packet packet;
  Frame frame;
  if (!packet.packet || !frame.frame) return false;
  while (ZRFFmpeg().av_read_frame(input.format, packet.packet) >= 0) {
    bool ours = packet.packet->stream_index == stream;
    // A packet the decoder rejects as damaged is skipped; the rest of the file still plays.
    if (ours && ZRFFmpeg().avcodec_send_packet(decoder.codec, packet.packet) >= 0 &&
        !drainFrames(decoder.codec, frame.frame, &collector)) {
      ZRFFmpeg().av_packet_unref(packet.packet);
      return false;
    }
    ZRFFmpeg().av_packet_unref(packet.packet);
  }
  ZRFFmpeg().avcodec_send_packet(decoder.codec, nullptr);
  if (!drainFrames(decoder.codec, frame.frame, &collector) || !collector.finish()) return false;
  if (collector.samples().empty()) return false;
  *samples = std::move(collector.samples());
  *rate = parameters->sample_rate;
  return true;
}

}  // namespace

SGBufferNames ExtAudioFileToOpenAL(const char* path, const char* container) {
  std::vector<int16_t> samples;
  int rate = 0;
  // A container named by the caller is read as that container only: FFmpeg's to open.
  const bool read = !container && readLinearPCMToMono16(path, &samples, &rate);
  if (!read && !decodeWithFFmpeg(path, container, &samples, &rate)) return nullptr;
  return SGUploadPCM(AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)), rate,
                     "ExtAudioFileToOpenAL: alBufferData");
}
