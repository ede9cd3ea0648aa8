#include "ZRMovieDecoder.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "SGImageHeaders.h"
#include "ZRFFmpeg.h"

namespace {

// The picture rate assumed for a stream that names none.
constexpr double kDefaultFrameInterval = 1.0 / 25.0;
// The most pixels a decoder may make of one picture: the engine's largest image.
constexpr int64_t kLargestPicturePixels = int64_t{kSGLargestImageSide} * kSGLargestImageSide;

// A size the header claims; 0 is a side it does not tell yet.
bool claimedSizeRefused(int width, int height) {
  return width < 0 || height < 0 || width > static_cast<int>(kSGLargestImageSide) ||
         height > static_cast<int>(kSGLargestImageSide);
}

std::string sizeText(int width, int height) {
  return "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is refused";
}

// Options for every decoder FFmpeg opens on its own while it reads the streams' facts, so no picture larger than
// the engine's largest image is made there either.
class StreamOptions {
 public:
  explicit StreamOptions(unsigned count) : m_options(count, nullptr) {
    for (AVDictionary*& options : m_options) ZRFFmpeg().av_dict_set_int(&options, "max_pixels", kLargestPicturePixels, 0);
  }
  ~StreamOptions() {
    for (AVDictionary*& options : m_options) ZRFFmpeg().av_dict_free(&options);
  }
  StreamOptions(const StreamOptions&) = delete;
  StreamOptions& operator=(const StreamOptions&) = delete;
  AVDictionary** data() { return m_options.empty() ? nullptr : m_options.data(); }

 private:
  std::vector<AVDictionary*> m_options;
};

}  // namespace

std::unique_ptr<ZRMovieDecoder> ZRMovieDecoder::open(const std::string& path, std::string* error) {
  if (!ZRFFmpegLoad(error)) return nullptr;
  std::unique_ptr<ZRMovieDecoder> decoder(new ZRMovieDecoder());
  if (!decoder->openInput(path, error)) return nullptr;
  return decoder;
}

bool ZRMovieDecoder::openInput(const std::string& path, std::string* error) {
  auto refuse = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  int status = ZRFFmpeg().avformat_open_input(&m_format, path.c_str(), nullptr, nullptr);
  if (status < 0) return refuse(ZRFFmpegErrorText(status));
  // What the header claims is checked before FFmpeg decodes anything to learn the rest.
  for (unsigned i = 0; i < m_format->nb_streams; ++i) {
    const AVCodecParameters* parameters = m_format->streams[i]->codecpar;
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && claimedSizeRefused(parameters->width, parameters->height))
      return refuse(sizeText(parameters->width, parameters->height));
  }
  StreamOptions options(m_format->nb_streams);
  status = ZRFFmpeg().avformat_find_stream_info(m_format, options.data());
  if (status < 0) return refuse(ZRFFmpegErrorText(status));
  const AVCodec* codec = nullptr;
  m_stream = ZRFFmpeg().av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (m_stream < 0 || !codec) return refuse("no video that can be decoded");
  AVStream* stream = m_format->streams[m_stream];
  const AVCodecParameters* parameters = stream->codecpar;
  if (!SGImageSizeAllowed(static_cast<uint64_t>(std::max(parameters->width, 0)),
                          static_cast<uint64_t>(std::max(parameters->height, 0))))
    return refuse(sizeText(parameters->width, parameters->height));

  m_codec = ZRFFmpeg().avcodec_alloc_context3(codec);
  m_packet = ZRFFmpeg().av_packet_alloc();
  m_frame = ZRFFmpeg().av_frame_alloc();
  m_converted = ZRFFmpeg().av_frame_alloc();
  if (!m_codec || !m_packet || !m_frame || !m_converted) return refuse(ZRFFmpegErrorText(AVERROR(ENOMEM)));
  status = ZRFFmpeg().avcodec_parameters_to_context(m_codec, parameters);
  if (status >= 0) {
    m_codec->max_pixels = kLargestPicturePixels;
    status = ZRFFmpeg().avcodec_open2(m_codec, codec, nullptr);
  }
  if (status < 0) return refuse(ZRFFmpegErrorText(status));

  m_timeBase = av_q2d(stream->time_base);
  AVRational rate = ZRFFmpeg().av_guess_frame_rate(m_format, stream, nullptr);
  m_frameInterval = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : kDefaultFrameInterval;
  if (!(m_frameInterval > 0.0) || !std::isfinite(m_frameInterval)) m_frameInterval = kDefaultFrameInterval;
  return true;
}

ZRMovieDecoder::~ZRMovieDecoder() {
  ZRFFmpeg().sws_freeContext(m_scaler);
  ZRFFmpeg().av_frame_free(&m_converted);
  ZRFFmpeg().av_frame_free(&m_frame);
  ZRFFmpeg().av_packet_free(&m_packet);
  ZRFFmpeg().avcodec_free_context(&m_codec);
  ZRFFmpeg().avformat_close_input(&m_format);
}

void ZRMovieDecoder::fail(const std::string& why) {
  m_error = why;
  m_decoderDone = true;
}

bool ZRMovieDecoder::next() {
  while (!m_decoderDone) {
    int status = ZRFFmpeg().avcodec_receive_frame(m_codec, m_frame);
    if (status == 0) {
      bool converted = convert(m_frame);
      ZRFFmpeg().av_frame_unref(m_frame);
      if (converted) return true;
      continue;
    }
    if (status == AVERROR_EOF) {
      m_decoderDone = true;
      break;
    }
    if (status != AVERROR(EAGAIN)) {
      fail(ZRFFmpegErrorText(status));
      break;
    }
    if (m_inputDone) {
      // The decoder still wants input after the end was signalled: nothing more will come.
      m_decoderDone = true;
      break;
    }
    std::string error;
    if (!ZRFFmpegFeedNextPacket(m_format, m_codec, m_packet, m_stream, &m_inputDone, &m_badPackets, &error)) {
      fail(error);
    }
  }
  return false;
}

// Converts a decoded picture into m_pixels and gives it its time; false (leaving the last picture as it was) for
// a picture that cannot be shown, which is skipped, or of a refused size, which ends decoding.
bool ZRMovieDecoder::convert(const AVFrame* frame) {
  if (frame->width <= 0 || frame->height <= 0 || frame->format < 0) return false;
  if (!SGImageSizeAllowed(static_cast<uint64_t>(frame->width), static_cast<uint64_t>(frame->height))) {
    fail(sizeText(frame->width, frame->height));
    return false;
  }
  m_scaler = ZRFFmpeg().sws_getCachedContext(m_scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                  frame->width, frame->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr,
                                  nullptr);
  if (!m_scaler) return false;
  // The conversion writes whole vector words, past the end of a row: it writes into FFmpeg's own padded
  // buffer, and the rows are copied out of it.
  ZRFFmpeg().av_frame_unref(m_converted);
  m_converted->format = AV_PIX_FMT_RGB32;
  m_converted->width = frame->width;
  m_converted->height = frame->height;
  if (ZRFFmpeg().av_frame_get_buffer(m_converted, 0) < 0) return false;
  if (ZRFFmpeg().sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, m_converted->data,
                m_converted->linesize) != frame->height)
    return false;
  const int rowBytes = frame->width * 4;
  std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * static_cast<size_t>(frame->height));
  ZRFFmpeg().av_image_copy_plane(pixels.data(), rowBytes, m_converted->data[0], m_converted->linesize[0], rowBytes,
                      frame->height);

  // Times come from the stream's clock, counted from its start; a picture without one, or whose time is not
  // after the last picture's, follows the last once its time is over.
  double time = m_decodedAny ? m_time + m_duration : 0.0;
  int64_t stamp = frame->best_effort_timestamp;
  if (stamp != AV_NOPTS_VALUE) {
    int64_t start = m_format->streams[m_stream]->start_time;
    double stamped = static_cast<double>(stamp - (start != AV_NOPTS_VALUE ? start : 0)) * m_timeBase;
    if (std::isfinite(stamped)) time = stamped;
  }
  if (m_decodedAny && !(time > m_time)) time = m_time + m_duration;
  if (!m_decodedAny && time < 0.0) time = 0.0;
  double duration = frame->pkt_duration > 0 ? static_cast<double>(frame->pkt_duration) * m_timeBase : 0.0;
  m_pixels.swap(pixels);
  m_width = frame->width;
  m_height = frame->height;
  m_time = time;
  m_duration = duration > 0.0 && std::isfinite(duration) ? duration : m_frameInterval;
  m_decodedAny = true;
  return true;
}
