#include "SGSound.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "SGSoundDecoding.h"
#include "ZROpenAL.h"

bool compare_values(const char* text, const char* suffix) {
  size_t textLength = strlen(text), suffixLength = strlen(suffix);
  return textLength >= suffixLength && memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

SGBufferNames SGUploadPCM(ALenum format, const void* data, ALsizei bytes, ALsizei rate, const char* call) {
  SGBufferNames names(new ALuint[1]{0});
  alGenBuffers(1, names.get());
  alBufferData(names[0], format, data, bytes, rate);
  // A buffer OpenAL refused stays empty: it is no sound, so it is not kept as one.
  if (zrplatform::checkOpenALError(call)) {
    alDeleteBuffers(1, names.get());
    return nullptr;
  }
  return names;
}

SGSound::~SGSound() { freeSound(); }

bool SGSound::loadFromFile(const char* path) {
  if (m_bufferCount > 0) freeSound();  // a second load must not strand the first buffer
  m_bufferCount = 0;
  m_buffers.reset();
  if (!path) return false;
  // Callers reach here from script calls, which no C++ exception may cross: a file too large for memory is a
  // failed load.
  try {
    if (compare_values(path, ".ogg")) return loadOggVorbis(path);
    m_buffers = compare_values(path, ".caf") ? CAFToOpenAL(path) : ExtAudioFileToOpenAL(path);
  } catch (const std::exception&) {
    return false;
  }
  m_bufferCount = m_buffers ? 1 : 0;
  return m_bufferCount > 0;
}

void SGSound::freeSound() {
  zrplatform::checkOpenALError("~SGSound");
  if (m_bufferCount < 1 || !m_buffers) return;
  alGetError();
  bool keepPCM = false;
  if (alIsBuffer(m_buffers[0])) {
    alDeleteBuffers(m_bufferCount, m_buffers.get());
    keepPCM = zrplatform::checkOpenALError("~SGSound: alDeleteBuffers");
  }
  if (!keepPCM) {
    free(m_pcmData);
    m_pcmData = nullptr;
    m_pcmLength = 0;
  }
  m_buffers.reset();
  m_bufferCount = 0;
}
