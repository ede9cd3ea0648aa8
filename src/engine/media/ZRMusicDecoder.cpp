/*
 * Tries the Vorbis reader first and falls back to FFmpeg only for files it calls not its own; a
 * file it finds unreadable gets no second try.
 */
#include "ZRMusicDecoder.h"

#include "ZRFFmpegMusicDecoder.h"
#include "ZRVorbisMusicDecoder.h"

std::unique_ptr<ZRMusicDecoder> ZRMusicDecoder::open(const std::string& path, std::string* error) {
  std::unique_ptr<ZRMusicDecoder> decoder;
  switch (ZRVorbisMusicDecoder::open(path, &decoder, error)) {
    case ZRVorbisMusicDecoder::Opening::Taken:
      return decoder;
    case ZRVorbisMusicDecoder::Opening::Unreadable:
      return nullptr;
    case ZRVorbisMusicDecoder::Opening::NotOurs:
      break;
  }
  return ZRFFmpegMusicDecoder::open(path, error);
}
