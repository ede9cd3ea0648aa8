#include "ZRAudioSource.h"

#include "SGSound.h"
#include "ZROpenAL.h"

using zrplatform::checkOpenALError;

ZRAudioSource::ZRAudioSource() {
  if (!zrplatform::openALContext()) return;  // no sound card: a voice that plays nothing
  alGenSources(1, &m_source);
  if (checkOpenALError("ZRAudioSource::ZRAudioSource : alGenSources")) m_source = 0;
}

ZRAudioSource::~ZRAudioSource() {
  if (m_source) {
    alDeleteSources(1, &m_source);
    checkOpenALError("ZRAudioSource::~ZRAudioSource : alDeleteSources");
  }
  // The sounds go after the source, which no longer reads their buffers.
  m_queued.clear();
}

bool ZRAudioSource::isStopped() const {
  if (!m_source) return true;
  ALint state = AL_INITIAL;  // a query that fails (no context current while suspended) is no end of the sound
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  return state == AL_STOPPED;
}

void ZRAudioSource::play() {
  if (!m_source) return;
  alSourcePlay(m_source);
  checkOpenALError("ZRAudioSource::play : alSourcePlay");
}

void ZRAudioSource::pause() {
  if (!m_source) return;
  alSourcePause(m_source);
  checkOpenALError("ZRAudioSource::pause : alSourcePause");
}

void ZRAudioSource::detachBuffers(const char* call) {
  if (!m_source) return;
  alSourcei(m_source, AL_BUFFER, 0);
  if (call) checkOpenALError(call);
}

void ZRAudioSource::stop() {
  if (!m_source) return;
  alSourceStop(m_source);
  checkOpenALError("ZRAudioSource::stop : alSourceStop");
  detachBuffers("ZRAudioSource::stop : alSourcei (AL_BUFFER)");
}

void ZRAudioSource::setToDefault() {
  if (!m_source) return;
  alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSource3f(m_source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSource3f(m_source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
  alSourcef(m_source, AL_ROLLOFF_FACTOR, 1.0f);
  alSourcef(m_source, AL_REFERENCE_DISTANCE, 50.0f);
  checkOpenALError("ZRAudioSource::setToDefault: alSource[3]f");
}

void ZRAudioSource::setLocation(float x, float y) {
  if (!m_source) return;
  alSource3f(m_source, AL_POSITION, x, y, 0.0f);
  checkOpenALError("ZRAudioSource::setLocation: alSource3f");
}

void ZRAudioSource::setVelocity(float x, float y) {
  if (!m_source) return;
  alSource3f(m_source, AL_VELOCITY, x, y, 0.0f);
  checkOpenALError("ZRAudioSource::setVelocity: alSource3f");
}

void ZRAudioSource::setVolume(float volume) {
  if (!m_source) return;
  alSourcef(m_source, AL_GAIN, volume);
  checkOpenALError("ZRAudioSource::setVolume: alSourcef");
}

void ZRAudioSource::setPitch(float pitch) {
  if (!m_source) return;
  alSourcef(m_source, AL_PITCH, pitch);
  checkOpenALError("ZRAudioSource::setPitch: alSourcef");
}

void ZRAudioSource::setLooping(bool looping) {
  if (!m_source) return;
  alSourcei(m_source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  checkOpenALError("ZRAudioSource::setLooping: alSourcei (AL_LOOPING)");
}

bool ZRAudioSource::isLooping() const {
  if (!m_source) return false;
  ALint looping = AL_FALSE;
  alGetSourcei(m_source, AL_LOOPING, &looping);
  return looping == AL_TRUE;
}

void ZRAudioSource::setRelative(bool relative) {
  if (!m_source) return;
  alSourcei(m_source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
  checkOpenALError("ZRAudioSource::setRelative: alSourcei (AL_SOURCE_RELATIVE)");
}

void ZRAudioSource::queueBuffers(const std::shared_ptr<SGSound>& sound) {
  if (!sound) return;
  m_queued.push_back(sound);
  if (!m_source || sound->bufferCount() < 1) return;
  alSourceQueueBuffers(m_source, sound->bufferCount(), sound->buffers());
  checkOpenALError("ZRAudioSource::queueBuffers: alSourceQueueBuffers");
}

void ZRAudioSource::unqueueBuffers() {
  detachBuffers(nullptr);
  while (!m_queued.empty()) m_queued.pop_back();
}
