// Music files decoded with FFmpeg (AAC, MP3, Ogg Vorbis, WAV and whatever else libavformat reads); the layout is
// the first decoded frame's, at most stereo, and later frames are converted to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZRFrameConverter.h"
#include "ZRMusicDecoder.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

class ZRFFmpegMusicDecoder final : public ZRMusicDecoder {
 public:
  // Reads the file's header only; null, with the reason in *error, when the file cannot be opened or holds no
  // audio stream this machine can decode. Everything else, decoding included, waits for the first read.
  static std::unique_ptr<ZRMusicDecoder> open(const std::string& path, std::string* error);
  ~ZRFFmpegMusicDecoder() override;

  size_t read(int16_t* pcm, size_t frames) override;
  bool rewind() override;

 private:
  explicit ZRFFmpegMusicDecoder(std::string path) : m_path(std::move(path)) {}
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
  std::vector<int16_t> m_pending;  // converted samples not yet read
  size_t m_pendingOffset = 0;
};
