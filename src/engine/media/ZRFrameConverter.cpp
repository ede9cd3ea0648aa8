/*
 * Converts decoded frames into interleaved 16-bit samples through one swresample context, which is
 * made again whenever a frame's format, rate or channel count differs from the last. convert
 * checks the frame with matches; on a change it drains the old context into the output and then
 * has configure build a new one. run does every conversion and appends to the caller's vector, and
 * drain calls run with no input to flush what the resampler still holds.
 */
#include "ZRFrameConverter.h"

#include <cerrno>
#include <climits>

#include "ZRFFmpeg.h"

namespace {

bool fail(int code, int* error) {
  if (error) *error = code;
  return false;
}

}  // namespace

ZRFrameConverter::ZRFrameConverter(int channels, int rate) : m_channels(channels), m_rate(rate) {}

ZRFrameConverter::~ZRFrameConverter() { ZRFFmpeg().swr_free(&m_swr); }

// False while there is no context, so the first frame always configures.
bool ZRFrameConverter::matches(const AVFrame* frame) const {
  return m_swr && frame->format == m_inputFormat && frame->sample_rate == m_inputRate &&
         frame->ch_layout.nb_channels == m_inputChannels;
}

bool ZRFrameConverter::configure(const AVFrame* frame, int* error) {
  ZRFFmpeg().swr_free(&m_swr);
  int channels = frame->ch_layout.nb_channels;
  if (channels <= 0 || frame->sample_rate <= 0) return fail(AVERROR_INVALIDDATA, error);
  AVChannelLayout input{};
  if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    ZRFFmpeg().av_channel_layout_default(&input, channels);
  else
    ZRFFmpeg().av_channel_layout_copy(&input, &frame->ch_layout);
  AVChannelLayout output{};
  ZRFFmpeg().av_channel_layout_default(&output, m_channels);
  int status = ZRFFmpeg().swr_alloc_set_opts2(&m_swr, &output, AV_SAMPLE_FMT_S16, m_rate, &input,
                                   static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
  ZRFFmpeg().av_channel_layout_uninit(&input);
  ZRFFmpeg().av_channel_layout_uninit(&output);
  // Stereo into mono weights each channel 0.5, so left 1000 and right 3000 give 2000; the matrix
  // is set before swr_init.
  if (status >= 0 && channels == 2 && m_channels == 1) {
    const double mean[2] = {0.5, 0.5};
    status = ZRFFmpeg().swr_set_matrix(m_swr, mean, 2);
  }
  if (status >= 0) status = ZRFFmpeg().swr_init(m_swr);
  if (status < 0) {
    ZRFFmpeg().swr_free(&m_swr);
    return fail(status, error);
  }
  m_inputFormat = frame->format;
  m_inputRate = frame->sample_rate;
  m_inputChannels = channels;
  return true;
}

bool ZRFrameConverter::run(const uint8_t** input, int count, std::vector<int16_t>* out, int* error) {
  // Room is the resampler's upper bound on output frames for count input frames; the vector grows
  // by room times channels, then shrinks to what swr_convert made.
  int room = ZRFFmpeg().swr_get_out_samples(m_swr, count);
  if (room < 0) return fail(room, error);
  size_t used = out->size();
  if (used + static_cast<size_t>(room) * m_channels > INT_MAX / sizeof(int16_t))  // no OpenAL buffer this big
    return fail(AVERROR(ENOMEM), error);
  out->resize(used + static_cast<size_t>(room) * m_channels);
  auto* samples = reinterpret_cast<uint8_t*>(out->data() + used);
  int converted = ZRFFmpeg().swr_convert(m_swr, &samples, room, input, count);
  out->resize(used + static_cast<size_t>(converted > 0 ? converted : 0) * m_channels);  // only what was made
  return converted >= 0 || fail(converted, error);
}

bool ZRFrameConverter::convert(const AVFrame* frame, std::vector<int16_t>* out, int* error) {
  // The old context is drained before it is replaced, so samples it still holds at the old rate
  // reach the output.
  if (!matches(frame) && !(drain(out, error) && configure(frame, error))) return false;
  return run(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples, out, error);
}

bool ZRFrameConverter::drain(std::vector<int16_t>* out, int* error) {
  // A null input with a count of zero flushes the resampler; with no context there is nothing
  // held.
  return !m_swr || run(nullptr, 0, out, error);
}
