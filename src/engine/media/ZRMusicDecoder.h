// Music files decoded with FFmpeg (AAC, MP3, Ogg Vorbis, WAV and whatever else libavformat reads) into
// interleaved signed 16-bit PCM, mono or stereo, at the file's own sample rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZRFrameConverter.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

class ZRMusicDecoder {
 public:
  // Reads the file's header only; null, with the reason in *error, when the file cannot be opened or holds no
  // audio stream this machine can decode. Everything else, decoding included, waits for the first read.
  static std::unique_ptr<ZRMusicDecoder> open(const std::string& path, std::string* error);
  ~ZRMusicDecoder();
  ZRMusicDecoder(const ZRMusicDecoder&) = delete;
  ZRMusicDecoder& operator=(const ZRMusicDecoder&) = delete;

  // Writes up to `frames` frames (channels() samples each); returns how many, 0 once the file is used up or
  // decoding has failed (see error()).
  size_t read(int16_t* pcm, size_t frames);
  // Goes back to the start of the file (by opening it again, so the start sounds as it did the first time);
  // false when it can no longer be opened.
  bool rewind();

  // The output layout, fixed by the first decoded frame (0 until then).
  int channels() const { return m_channels; }
  int sampleRate() const { return m_sampleRate; }
  // Why decoding stopped early, or empty.
  const std::string& error() const { return m_error; }

 private:
  explicit ZRMusicDecoder(std::string path) : m_path(std::move(path)) {}
  bool openInput(std::string* error);
  bool prepare();
  void close();
  bool decodeFrame();
  bool convert(const AVFrame* frame);
  void flushResampler();

  const std::string m_path;
  AVFormatContext* m_format = nullptr;
  AVCodecContext* m_codec = nullptr;
  AVPacket* m_packet = nullptr;
  AVFrame* m_frame = nullptr;
  std::unique_ptr<ZRFrameConverter> m_converter;  // made for the first frame
  int m_stream = -1;
  bool m_prepared = false;
  bool m_inputDone = false;
  bool m_decoderDone = false;
  int m_channels = 0;
  int m_sampleRate = 0;
  std::vector<int16_t> m_pending;  // converted samples not yet read
  size_t m_pendingOffset = 0;
  std::string m_error;
};
