// Decoded FFmpeg frames into interleaved signed 16-bit PCM of one channel count and rate, whatever the frames'
// own sample format, rate and channel count: a stream may change them from one frame to the next (a new Ogg link,
// a sample-rate switch in an MP3 or AAC stream), so the conversion is made for the first frame and made again,
// after what it still holds has been drained, for each frame that differs. Stereo mixed down to mono is the mean
// of both channels.
#pragma once

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwrContext;

class ZRFrameConverter {
 public:
  ZRFrameConverter(int channels, int rate);
  ~ZRFrameConverter();
  ZRFrameConverter(const ZRFrameConverter&) = delete;
  ZRFrameConverter& operator=(const ZRFrameConverter&) = delete;

  // Appends the frame's samples to `out`; false, with FFmpeg's error code in *error, when they cannot be converted.
  bool convert(const AVFrame* frame, std::vector<int16_t>* out, int* error = nullptr);
  // Appends what the conversion still holds once the input has ended.
  bool drain(std::vector<int16_t>* out, int* error = nullptr);

 private:
  bool matches(const AVFrame* frame) const;
  bool configure(const AVFrame* frame, int* error);
  bool run(const uint8_t** input, int count, std::vector<int16_t>* out, int* error);

  const int m_channels;
  const int m_rate;
  SwrContext* m_swr = nullptr;
  // The input the conversion was made for: sample format, rate and channel count.
  int m_inputFormat = -1;
  int m_inputRate = 0;
  int m_inputChannels = 0;
};
