// The audio converter: any file FFmpeg decodes, of one or two channels, becomes 16-bit mono PCM at the file's
// sample rate (stereo mixed down as the mean of both channels).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <climits>
#include <vector>

#include "SGSoundDecoding.h"

namespace {

struct Input {
  AVFormatContext* format = nullptr;
  ~Input() { avformat_close_input(&format); }
};
struct Decoder {
  AVCodecContext* codec = nullptr;
  ~Decoder() { avcodec_free_context(&codec); }
};
struct Resampler {
  SwrContext* swr = nullptr;
  ~Resampler() { swr_free(&swr); }
};
struct Packet {
  AVPacket* packet = av_packet_alloc();
  ~Packet() { av_packet_free(&packet); }
};
struct Frame {
  AVFrame* frame = av_frame_alloc();
  ~Frame() { av_frame_free(&frame); }
};

// Decoded 16-bit mono samples, collected frame by frame.
class MonoCollector {
 public:
  explicit MonoCollector(int rate) : m_rate(rate) {}

  bool add(AVFrame* frame) {
    if (!m_resampler.swr && !open(frame)) return false;
    return convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  }
  // Drains what the resampler still holds.
  bool finish() { return !m_resampler.swr || convert(nullptr, 0); }
  std::vector<int16_t>& samples() { return m_samples; }

 private:
  bool open(AVFrame* frame) {
    if (frame->ch_layout.nb_channels < 1 || frame->ch_layout.nb_channels > 2) return false;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&m_resampler.swr, &mono, AV_SAMPLE_FMT_S16, m_rate, &frame->ch_layout,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0)
      return false;
    if (frame->ch_layout.nb_channels == 2) {
      const double mean[2] = {0.5, 0.5};
      if (swr_set_matrix(m_resampler.swr, mean, 2) < 0) return false;
    }
    return swr_init(m_resampler.swr) >= 0;
  }

  bool convert(const uint8_t** input, int count) {
    int room = swr_get_out_samples(m_resampler.swr, count);
    if (room < 0) return false;
    size_t used = m_samples.size();
    if (used + static_cast<size_t>(room) > INT_MAX / sizeof(int16_t)) return false;  // no OpenAL buffer this big
    m_samples.resize(used + static_cast<size_t>(room));
    auto* out = reinterpret_cast<uint8_t*>(m_samples.data() + used);
    int converted = swr_convert(m_resampler.swr, &out, room, input, count);
    if (converted < 0) return false;
    m_samples.resize(used + static_cast<size_t>(converted));  // only what was decoded
    return true;
  }

  int m_rate;
  Resampler m_resampler;
  std::vector<int16_t> m_samples;
};

// Hands every frame the decoder has ready to the collector; false when conversion fails.
bool drainFrames(AVCodecContext* codec, AVFrame* frame, MonoCollector* collector) {
  for (;;) {
    int result = avcodec_receive_frame(codec, frame);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return true;  // a damaged frame is skipped, as the packet before it was
    bool added = collector->add(frame);
    av_frame_unref(frame);
    if (!added) return false;
  }
}

bool decodeToMono16(const char* path, std::vector<int16_t>* samples, int* rate) {
  Input input;
  if (avformat_open_input(&input.format, path, nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(input.format, nullptr) < 0) return false;
  const AVCodec* codec = nullptr;
  int stream = av_find_best_stream(input.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) return false;
  const AVCodecParameters* parameters = input.format->streams[stream]->codecpar;
  if (parameters->ch_layout.nb_channels > 2 || parameters->sample_rate <= 0) return false;

  Decoder decoder;
  decoder.codec = avcodec_alloc_context3(codec);
  if (!decoder.codec || avcodec_parameters_to_context(decoder.codec, parameters) < 0 ||
      avcodec_open2(decoder.codec, codec, nullptr) < 0)
    return false;

  MonoCollector collector(parameters->sample_rate);
  Packet packet;
  Frame frame;
  if (!packet.packet || !frame.frame) return false;
  while (av_read_frame(input.format, packet.packet) >= 0) {
    bool ours = packet.packet->stream_index == stream;
    // A packet the decoder rejects as damaged is skipped; the rest of the file still plays.
    if (ours && avcodec_send_packet(decoder.codec, packet.packet) >= 0 &&
        !drainFrames(decoder.codec, frame.frame, &collector)) {
      av_packet_unref(packet.packet);
      return false;
    }
    av_packet_unref(packet.packet);
  }
  avcodec_send_packet(decoder.codec, nullptr);
  if (!drainFrames(decoder.codec, frame.frame, &collector) || !collector.finish()) return false;
  if (collector.samples().empty()) return false;
  *samples = std::move(collector.samples());
  *rate = parameters->sample_rate;
  return true;
}

}  // namespace

SGBufferNames ExtAudioFileToOpenAL(const char* path) {
  std::vector<int16_t> samples;
  int rate = 0;
  if (!decodeToMono16(path, &samples, &rate)) return nullptr;
  return SGUploadPCM(AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)), rate,
                     "ExtAudioFileToOpenAL: alBufferData");
}
