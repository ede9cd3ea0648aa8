// Movies decoded with FFmpeg (any container and video codec libavformat and libavcodec read) into pictures of
// 32-bit pixels, one after the other, each with the time it is shown at. Only the picture is read: a movie's
// sound streams are skipped.
//
// Pixels are native-endian 0xAARRGGBB words, fully opaque (the layout of a cairo ARGB32 image), rows top first,
// width × 4 bytes apart. A file claiming a picture wider or taller than the engine's images may be is refused
// before anything is decoded, and so is any later picture of such a size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class ZRMovieDecoder {
 public:
  // Reads the file's header and opens its video decoder; null, with the reason in *error, when the file cannot be
  // opened, holds no video this machine can decode, or claims a picture of a size that is refused.
  static std::unique_ptr<ZRMovieDecoder> open(const std::string& path, std::string* error);
  ~ZRMovieDecoder();
  ZRMovieDecoder(const ZRMovieDecoder&) = delete;
  ZRMovieDecoder& operator=(const ZRMovieDecoder&) = delete;

  // Decodes the next picture; false once the movie is used up or decoding has failed (see error()), the last
  // picture then staying as it was.
  bool next();

  // The picture the last successful next() decoded (0 × 0 before the first).
  int width() const { return m_width; }
  int height() const { return m_height; }
  const uint8_t* pixels() const { return m_pixels.data(); }
  // When it is shown and for how long, in seconds from the movie's start.
  double time() const { return m_time; }
  double duration() const { return m_duration; }
  // Why decoding stopped early, or empty.
  const std::string& error() const { return m_error; }

 private:
  ZRMovieDecoder() = default;
  bool openInput(const std::string& path, std::string* error);
  bool convert(const AVFrame* frame);
  void fail(const std::string& why);

  AVFormatContext* m_format = nullptr;
  AVCodecContext* m_codec = nullptr;
  AVPacket* m_packet = nullptr;
  AVFrame* m_frame = nullptr;
  AVFrame* m_converted = nullptr;  // the picture in 32-bit pixels, rows padded
  SwsContext* m_scaler = nullptr;
  int m_stream = -1;
  double m_timeBase = 0.0;         // seconds per tick of the stream's timestamps
  double m_frameInterval = 0.0;    // seconds per picture at the stream's frame rate
  bool m_inputDone = false;
  bool m_decoderDone = false;
  int m_badPackets = 0;  // corrupt packets in a row
  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_pixels;
  double m_time = 0.0;
  double m_duration = 0.0;
  bool m_decodedAny = false;
  std::string m_error;
};
