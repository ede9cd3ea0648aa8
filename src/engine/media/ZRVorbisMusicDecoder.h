// Ogg Vorbis music decoded with vorbisfile: files whose every link is mono or stereo at one rate, which play as they
// lie; a chain that changes its layout is FFmpeg's to convert.
#pragma once

#include <vorbis/vorbisfile.h>

#include <memory>
#include <string>

#include "ZRMusicDecoder.h"

class ZRVorbisMusicDecoder final : public ZRMusicDecoder {
 public:
  // What the file is to this decoder: taken, not Ogg Vorbis (or a chain it leaves to FFmpeg), or not readable.
  enum class Opening { Taken, NotOurs, Unreadable };
  // The decoder in *decoder when Taken; the reason in *error when Unreadable.
  static Opening open(const std::string& path, std::unique_ptr<ZRMusicDecoder>* decoder, std::string* error);
  ~ZRVorbisMusicDecoder() override;

  size_t read(int16_t* pcm, size_t frames) override;
  bool rewind() override;

 private:
  explicit ZRVorbisMusicDecoder(std::string path) : m_path(std::move(path)) {}
  Opening openStream(std::string* error);
  bool playsAsItLies();
  void close();

  const std::string m_path;
  OggVorbis_File m_stream{};
  bool m_open = false;
  bool m_done = false;
};
