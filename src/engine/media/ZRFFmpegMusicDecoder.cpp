#include "ZRFFmpegMusicDecoder.h"

#include <algorithm>
#include <cstring>

#include "ZRFFmpeg.h"

std::unique_ptr<ZRMusicDecoder> ZRFFmpegMusicDecoder::open(const std::string& path, std::string* error) {
  if (!ZRFFmpegLoad(error)) return nullptr;
  std::unique_ptr<ZRFFmpegMusicDecoder> decoder(new ZRFFmpegMusicDecoder(path));
  if (!decoder->openInput(error)) return nullptr;
  return decoder;
}

bool ZRFFmpegMusicDecoder::openInput(std::string* error) {
  int status = ZRFFmpeg().avformat_open_input(&m_format, m_path.c_str(), nullptr, nullptr);
  if (status < 0) {
    if (error) *error = ZRFFmpegErrorText(status);
    return false;
  }
  for (unsigned i = 0; i < m_format->nb_streams; ++i) {
    const AVCodecParameters* parameters = m_format->streams[i]->codecpar;
    if (parameters->codec_type != AVMEDIA_TYPE_AUDIO || !ZRFFmpeg().avcodec_find_decoder(parameters->codec_id)) continue;
    // The container's length, else the stream's (a WAV header gives only the latter before any decoding).
    const AVStream* stream = m_format->streams[i];
    if (m_format->duration > 0)
      m_seconds = static_cast<double>(m_format->duration) / AV_TIME_BASE;
    else if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE && stream->time_base.den > 0)
      m_seconds = static_cast<double>(stream->duration) * stream->time_base.num / stream->time_base.den;
    return true;
  }
  if (error) *error = "no audio that can be decoded";
  return false;
}

// Reads what the header left open (some formats only tell their sample rate from the first frames) and opens the
// decoder: the first read does this, off the main thread.
bool ZRFFmpegMusicDecoder::prepare() {
  m_prepared = true;
  const AVCodec* codec = nullptr;
  int status = ZRFFmpeg().avformat_find_stream_info(m_format, nullptr);
  if (status >= 0) status = m_stream = ZRFFmpeg().av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (status >= 0 && !codec) status = AVERROR_DECODER_NOT_FOUND;
  if (status >= 0) {
    m_codec = ZRFFmpeg().avcodec_alloc_context3(codec);
    m_packet = ZRFFmpeg().av_packet_alloc();
    m_frame = ZRFFmpeg().av_frame_alloc();
    if (!m_codec || !m_packet || !m_frame) status = AVERROR(ENOMEM);
  }
  if (status >= 0) status = ZRFFmpeg().avcodec_parameters_to_context(m_codec, m_format->streams[m_stream]->codecpar);
  if (status >= 0) status = ZRFFmpeg().avcodec_open2(m_codec, codec, nullptr);
  if (status < 0) {
    m_error = ZRFFmpegErrorText(status);
    m_decoderDone = true;
    return false;
  }
  return true;
}

void ZRFFmpegMusicDecoder::close() {
  m_converter.reset();
  ZRFFmpeg().av_frame_free(&m_frame);
  ZRFFmpeg().av_packet_free(&m_packet);
  ZRFFmpeg().avcodec_free_context(&m_codec);
  ZRFFmpeg().avformat_close_input(&m_format);
  m_stream = -1;
  m_prepared = false;
  m_inputDone = false;
  m_decoderDone = false;
  m_pending.clear();
  m_pendingOffset = 0;
  m_error.clear();
}

ZRFFmpegMusicDecoder::~ZRFFmpegMusicDecoder() { close(); }

size_t ZRFFmpegMusicDecoder::read(int16_t* pcm, size_t frames) {
  if (!m_prepared && !prepare()) return 0;
  size_t written = 0;
  while (written < frames) {
    if (m_pendingOffset == m_pending.size()) {
      m_pending.clear();
      m_pendingOffset = 0;
      if (!decodeFrame()) break;
      continue;
    }
    size_t available = (m_pending.size() - m_pendingOffset) / m_channels;
    size_t count = std::min(available, frames - written);
    memcpy(pcm + written * m_channels, m_pending.data() + m_pendingOffset, count * m_channels * sizeof(int16_t));
    m_pendingOffset += count * m_channels;
    written += count;
  }
  return written;
}

// Decodes until one frame's samples are waiting in m_pending; false at the end of the stream or on failure.
bool ZRFFmpegMusicDecoder::decodeFrame() {
  int badPackets = 0;
  while (!m_decoderDone) {
    int status = ZRFFmpeg().avcodec_receive_frame(m_codec, m_frame);
    if (status == 0) {
      bool converted = convert(m_frame);
      ZRFFmpeg().av_frame_unref(m_frame);
      if (!converted) return false;
      if (!m_pending.empty()) return true;
      continue;
    }
    if (status == AVERROR_EOF) {
      m_decoderDone = true;
      flushResampler();
      return !m_pending.empty();
    }
    if (status != AVERROR(EAGAIN)) {
      m_error = ZRFFmpegErrorText(status);
      m_decoderDone = true;
      return false;
    }
    if (m_inputDone) {
      // The decoder still wants input after the end was signalled: nothing more will come.
      m_decoderDone = true;
      return false;
    }
    if (!ZRFFmpegFeedNextPacket(m_format, m_codec, m_packet, m_stream, &m_inputDone, &badPackets, &m_error)) {
      m_decoderDone = true;
    }
  }
  return false;
}

// The output layout is the first frame's (at most stereo); later frames are converted to it.
bool ZRFFmpegMusicDecoder::convert(const AVFrame* frame) {
  int inputChannels = frame->ch_layout.nb_channels;
  if (inputChannels <= 0 || frame->sample_rate <= 0) return true;  // nothing usable in this frame
  if (m_channels == 0) {
    m_channels = std::min(inputChannels, 2);
    m_sampleRate = frame->sample_rate;
  }
  if (!m_converter) m_converter = std::make_unique<ZRFrameConverter>(m_channels, m_sampleRate);
  int error = 0;
  if (m_converter->convert(frame, &m_pending, &error)) return true;
  m_error = ZRFFmpegErrorText(error);
  m_decoderDone = true;
  return false;
}

// What the conversion still holds once the input has ended.
void ZRFFmpegMusicDecoder::flushResampler() {
  if (m_converter) m_converter->drain(&m_pending);
}

bool ZRFFmpegMusicDecoder::rewind() {
  close();
  std::string error;
  if (openInput(&error)) return true;
  m_error = error;
  m_decoderDone = true;
  m_prepared = true;  // nothing more to read
  return false;
}
