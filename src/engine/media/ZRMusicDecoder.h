// Music files decoded into interleaved signed 16-bit PCM, mono or stereo, at the file's own sample rate: Ogg Vorbis
// files with vorbisfile, which the player's sounds already use, everything else (AAC, MP3, WAV and whatever else
// libavformat reads) with FFmpeg, which is loaded only when a file needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ZRMusicDecoder {
 public:
  // Reads the file's header only; null, with the reason in *error, when the file cannot be opened or holds no
  // audio stream this machine can decode. Everything else, decoding included, waits for the first read.
  static std::unique_ptr<ZRMusicDecoder> open(const std::string& path, std::string* error);
  virtual ~ZRMusicDecoder() = default;
  ZRMusicDecoder(const ZRMusicDecoder&) = delete;
  ZRMusicDecoder& operator=(const ZRMusicDecoder&) = delete;

  // Writes up to `frames` frames (channels() samples each); returns how many, 0 once the file is used up or
  // decoding has failed (see error()).
  virtual size_t read(int16_t* pcm, size_t frames) = 0;
  // Goes back to the start of the file (by opening it again, so the start sounds as it did the first time);
  // false when it can no longer be opened.
  virtual bool rewind() = 0;

  // The output layout (0 until a decoder knows it: the FFmpeg one fixes it at the first decoded frame).
  int channels() const { return m_channels; }
  int sampleRate() const { return m_sampleRate; }
  // Why decoding stopped early, or empty.
  const std::string& error() const { return m_error; }
  // The track's length in seconds as its header tells it; 0 when it does not.
  double seconds() const { return m_seconds; }

 protected:
  ZRMusicDecoder() = default;

  int m_channels = 0;
  int m_sampleRate = 0;
  double m_seconds = 0;
  std::string m_error;
};
