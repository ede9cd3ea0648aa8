/*
 * Generates a sine tone as interleaved signed 16-bit PCM, converts each block with a resampler
 * into the encoder's first listed sample format, and encodes it into a container that FFmpeg picks
 * from the same path. The encoder is chosen by the path's extension. writeTone sets up the codec,
 * stream, file and header in that order, then sends frames whose pts counts samples. drainPackets
 * writes each packet the encoder has ready. An Encoding holds every FFmpeg object, so each early
 * false return still frees them.
 */
#include "ZRMusicTestFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <map>
#include <vector>

namespace zrtest {

namespace {

// Maps an extension to an encoder name. An extension not listed here, or an encoder missing from
// this FFmpeg build, makes writeTone return false.
const std::map<std::string, const char*> kEncoders = {
    {"wav", "pcm_s16le"}, {"ogg", "libvorbis"}, {"mp3", "libmp3lame"}, {"m4a", "aac"}, {"aac", "aac"},
};

// The FFmpeg objects of one encoding run, freed together.
struct Encoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Frees the objects in the reverse order of their use, and closes the output file before its
  // format context is freed.
  ~Encoding() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    swr_free(&resampler);
    avcodec_free_context(&codec);
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

// Pulls and writes every packet the encoder has ready. EAGAIN (it wants more input) and EOF (it is
// fully flushed) both count as success; any other error, or a failed write, counts as failure.
// Timestamps move from the codec's 1/sampleRate base to the stream's.
bool drainPackets(Encoding& e, AVStream* stream) {
  for (;;) {
    int status = avcodec_receive_packet(e.codec, e.packet);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return false;
    av_packet_rescale_ts(e.packet, e.codec->time_base, stream->time_base);
    e.packet->stream_index = stream->index;
    if (av_interleaved_write_frame(e.format, e.packet) < 0) return false;
  }
}

}  // namespace

bool writeTone(const std::string& path, const ToneSpec& spec) {
  // With no dot, rfind gives npos and npos + 1 wraps to 0, so the whole path is looked up as the
  // extension.
  auto encoder = kEncoders.find(path.substr(path.rfind('.') + 1));
  if (encoder == kEncoders.end()) return false;
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder->second);
  if (!codec) return false;
  Encoding e;
  if (avformat_alloc_output_context2(&e.format, nullptr, nullptr, path.c_str()) < 0) return false;
  AVStream* stream = avformat_new_stream(e.format, nullptr);
  e.codec = avcodec_alloc_context3(codec);
  if (!stream || !e.codec) return false;
  e.codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  e.codec->sample_rate = spec.sampleRate;
  av_channel_layout_default(&e.codec->ch_layout, spec.channels);
  // 32 kbit/s per channel, e.g. 64000 for stereo.
  e.codec->bit_rate = 32000L * spec.channels;
  e.codec->time_base = AVRational{1, spec.sampleRate};
  // The flag must be set before avcodec_open2, which is when the encoder decides where its headers
  // go.
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(e.codec, codec, nullptr) < 0) return false;
  if (avcodec_parameters_from_context(stream->codecpar, e.codec) < 0) return false;
  // Only a starting value: avformat_write_header may change it, which is why drainPackets rescales
  // each packet.
  stream->time_base = e.codec->time_base;
  if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(e.format, nullptr) < 0) return false;

  AVChannelLayout layout{};
  av_channel_layout_default(&layout, spec.channels);
  // Layout and rate are the same on both sides, so only the sample format changes: from
  // interleaved s16 to the codec's.
  swr_alloc_set_opts2(&e.resampler, &layout, e.codec->sample_fmt, spec.sampleRate, &layout, AV_SAMPLE_FMT_S16,
                      spec.sampleRate, 0, nullptr);
  if (!e.resampler || swr_init(e.resampler) < 0) return false;

  // Encoders that take any block length report 0 here and get blocks of 1024.
  const int frameSize = e.codec->frame_size > 0 ? e.codec->frame_size : 1024;
  // For example, 0.5 s at 44100 Hz gives 22050 samples: 21 full blocks of 1024 and a last block of
  // 546.
  const long total = std::lround(spec.seconds * spec.sampleRate);
  std::vector<int16_t> pcm(static_cast<size_t>(frameSize) * spec.channels);
  e.frame = av_frame_alloc();
  e.packet = av_packet_alloc();
  for (long done = 0; done < total; done += frameSize) {
    int count = static_cast<int>(std::min<long>(frameSize, total - done));
    for (int i = 0; i < count; ++i) {
      double t = static_cast<double>(done + i) / spec.sampleRate;
      // An amplitude of 0.5 gives peaks of lround(16383.5) = 16384. The same value is written to
      // every channel of the interleaved sample.
      auto value = static_cast<int16_t>(std::lround(spec.amplitude * 32767 * std::sin(2 * M_PI * spec.frequency * t)));
      for (int c = 0; c < spec.channels; ++c) pcm[static_cast<size_t>(i) * spec.channels + c] = value;
    }
    // av_frame_get_buffer needs a frame without buffers, and this block may hold a different count
    // than the last.
    av_frame_unref(e.frame);
    e.frame->nb_samples = count;
    e.frame->format = e.codec->sample_fmt;
    e.frame->sample_rate = spec.sampleRate;
    av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout);
    if (av_frame_get_buffer(e.frame, 0) < 0) return false;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(pcm.data());
    // The rates are equal, so a complete conversion yields exactly count samples, and fewer is
    // treated as failure.
    if (swr_convert(e.resampler, e.frame->data, count, &in, count) != count) return false;
    // pts counts samples, which matches the 1/sampleRate time base.
    e.frame->pts = done;
    if (avcodec_send_frame(e.codec, e.frame) < 0 || !drainPackets(e, stream)) return false;
  }
  // A null frame starts the flush, so the buffered packets are written before the trailer.
  if (avcodec_send_frame(e.codec, nullptr) < 0 || !drainPackets(e, stream)) return false;
  av_channel_layout_uninit(&layout);
  return av_write_trailer(e.format) == 0;
}

}  // namespace zrtest
