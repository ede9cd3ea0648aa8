// One music track streamed through an OpenAL source of its own, outside the sound manager's voices: a few
// buffers kept filled from the decoder as OpenAL plays them. Used by one thread at a time, whose current OpenAL
// context it needs.
#pragma once

#include <AL/al.h>

#include <array>
#include <memory>
#include <vector>

#include "ZRMusicDecoder.h"

class ZRMusicSource {
 public:
  explicit ZRMusicSource(std::unique_ptr<ZRMusicDecoder> decoder);
  ~ZRMusicSource();
  ZRMusicSource(const ZRMusicSource&) = delete;
  ZRMusicSource& operator=(const ZRMusicSource&) = delete;

  enum class Progress { Going, Ended };
  // One step: applies the volume and whether to play, then refills the buffers OpenAL has finished with. Ended
  // once a track that does not loop has been played out (or could not be decoded).
  Progress update(bool playing, bool looping, float volume);
  // Plays from the start at the next update.
  void restart();

  bool valid() const { return m_source != 0; }
  const ZRMusicDecoder& decoder() const { return *m_decoder; }

 private:
  void refill(bool looping, size_t most);
  size_t decode(bool looping);

  static constexpr size_t kBufferCount = 4;
  static constexpr size_t kFramesPerBuffer = 8192;

  std::unique_ptr<ZRMusicDecoder> m_decoder;
  ALuint m_source = 0;
  std::array<ALuint, kBufferCount> m_buffers{};
  std::vector<ALuint> m_free;  // buffers not queued on the source
  std::vector<int16_t> m_pcm;
  bool m_decoderDone = false;
  float m_appliedVolume = -1.0f;
};
