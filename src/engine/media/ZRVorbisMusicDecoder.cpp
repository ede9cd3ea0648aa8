#include "ZRVorbisMusicDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Damaged pages vorbisfile reports one after another before the rest of the file is given up.
constexpr int kMaxConsecutiveReadErrors = 16;
}  // namespace

ZRVorbisMusicDecoder::Opening ZRVorbisMusicDecoder::open(const std::string& path,
                                                         std::unique_ptr<ZRMusicDecoder>* decoder,
                                                         std::string* error) {
  std::unique_ptr<ZRVorbisMusicDecoder> vorbis(new ZRVorbisMusicDecoder(path));
  const Opening opening = vorbis->openStream(error);
  if (opening == Opening::Taken) *decoder = std::move(vorbis);
  return opening;
}

ZRVorbisMusicDecoder::Opening ZRVorbisMusicDecoder::openStream(std::string* error) {
  FILE* file = fopen(m_path.c_str(), "rb");
  if (!file) {
    if (error) *error = strerror(errno);
    return Opening::Unreadable;
  }
  if (ov_open(file, &m_stream, nullptr, 0) < 0) {
    fclose(file);  // vorbisfile leaves the file open when it fails
    return Opening::NotOurs;
  }
  m_open = true;
  if (!playsAsItLies()) {
    close();
    return Opening::NotOurs;
  }
  const vorbis_info* info = ov_info(&m_stream, 0);
  m_channels = info->channels;
  m_sampleRate = static_cast<int>(info->rate);
  const double total = ov_time_total(&m_stream, -1);
  m_seconds = total > 0 ? total : 0;
  // vorbisfile leaves a chain positioned past its first link's headers only after a seek to the start.
  if (ov_streams(&m_stream) > 1) ov_pcm_seek(&m_stream, 0);
  return Opening::Taken;
}

// Every link mono or stereo at the first link's rate and channels: the samples need no conversion.
bool ZRVorbisMusicDecoder::playsAsItLies() {
  const vorbis_info* first = ov_info(&m_stream, 0);
  if (!first || first->channels < 1 || first->channels > 2 || first->rate <= 0) return false;
  for (long link = 1; link < ov_streams(&m_stream); ++link) {
    const vorbis_info* info = ov_info(&m_stream, static_cast<int>(link));
    if (!info || info->channels != first->channels || info->rate != first->rate) return false;
  }
  return true;
}

void ZRVorbisMusicDecoder::close() {
  if (m_open) ov_clear(&m_stream);  // closes the file
  m_open = false;
  m_done = false;
  m_error.clear();
}

ZRVorbisMusicDecoder::~ZRVorbisMusicDecoder() { close(); }

size_t ZRVorbisMusicDecoder::read(int16_t* pcm, size_t frames) {
  if (!m_open || m_done) return 0;
  const size_t frameBytes = static_cast<size_t>(m_channels) * sizeof(int16_t);
  size_t written = 0;
  int errors = 0;
  while (written < frames) {
    const size_t wanted = (frames - written) * frameBytes;
    int section = 0;
    const long got = ov_read(&m_stream, reinterpret_cast<char*>(pcm + written * m_channels),
                             static_cast<int>(std::min<size_t>(wanted, 1 << 20)), 0, 2, 1, &section);
    if (got == 0) {
      m_done = true;
      break;
    }
    if (got < 0) {
      // A hole (a lost or damaged page) is skipped; anything else, or too many in a row, ends the music.
      if (got == OV_HOLE && ++errors < kMaxConsecutiveReadErrors) continue;
      m_error = got == OV_HOLE ? "the Ogg Vorbis stream is damaged beyond repair"
                               : "the Ogg Vorbis stream cannot be decoded";
      m_done = true;
      break;
    }
    errors = 0;
    written += static_cast<size_t>(got) / frameBytes;
  }
  return written;
}

bool ZRVorbisMusicDecoder::rewind() {
  close();
  std::string error;
  if (openStream(&error) == Opening::Taken) return true;
  m_error = error.empty() ? "the Ogg Vorbis stream cannot be opened again" : error;
  m_done = true;
  return false;
}
