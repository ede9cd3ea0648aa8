// A decoded sound: one OpenAL buffer of PCM, ready to be queued on a source. Held through a shared pointer by its
// asset, by sound ports and by the audio sources that play it. Needs the process-wide OpenAL context current.
#pragma once

#include <AL/al.h>

#include <cstdint>
#include <memory>

struct vorbis_info;
struct databuffer;

// A block of OpenAL buffer names owned by a sound.
using SGBufferNames = std::unique_ptr<ALuint[]>;

class SGSound {
 public:
  SGSound() = default;
  ~SGSound();
  SGSound(const SGSound&) = delete;
  SGSound& operator=(const SGSound&) = delete;

  // Decodes the file by its exact suffix: ".ogg" with vorbisfile, ".caf" as linear PCM, anything else through the
  // audio converter. True when the sound has a buffer afterwards.
  bool loadFromFile(const char* path);
  // Deletes the buffers, and the PCM unless OpenAL refused to let the buffers go (it may still be reading it).
  void freeSound();
  // Joins a decoded Ogg Vorbis chain into the sound's PCM and makes its buffer; null when OpenAL refuses it.
  SGBufferNames makeOpenALBuffers(const databuffer* chain, const vorbis_info* info);

  int32_t bufferCount() const { return m_bufferCount; }
  const ALuint* buffers() const { return m_buffers.get(); }
  // PCM kept for a buffer that OpenAL reads in place; null when OpenAL took a copy.
  int32_t pcmLength() const { return m_pcmLength; }
  const uint8_t* pcmData() const { return m_pcmData; }

 private:
  bool loadOggVorbis(const char* path);

  int32_t m_bufferCount = 0;
  SGBufferNames m_buffers;
  int32_t m_pcmLength = 0;
  uint8_t* m_pcmData = nullptr;
};

// True when `text` ends with `suffix`, byte for byte (case matters).
bool compare_values(const char* text, const char* suffix);
