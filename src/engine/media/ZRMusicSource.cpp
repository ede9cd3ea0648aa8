#include "ZRMusicSource.h"

ZRMusicSource::ZRMusicSource(std::unique_ptr<ZRMusicDecoder> decoder) : m_decoder(std::move(decoder)) {
  alGetError();
  alGenSources(1, &m_source);
  if (alGetError() != AL_NO_ERROR) {
    m_source = 0;
    return;
  }
  alGenBuffers(kBufferCount, m_buffers.data());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &m_source);
    m_source = 0;
    m_buffers.fill(0);
    return;
  }
  // Music is heard as it is, wherever the sound manager puts the listener.
  alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(m_source, AL_POSITION, 0, 0, 0);
  alSourcef(m_source, AL_ROLLOFF_FACTOR, 0);
  m_free.assign(m_buffers.begin(), m_buffers.end());
  m_pcm.resize(kFramesPerBuffer * 2);
}

ZRMusicSource::~ZRMusicSource() {
  if (!m_source) return;
  alSourceStop(m_source);
  alSourcei(m_source, AL_BUFFER, 0);
  alDeleteSources(1, &m_source);
  alDeleteBuffers(kBufferCount, m_buffers.data());
}

void ZRMusicSource::restart() {
  if (!m_source) return;
  alSourceStop(m_source);
  alSourcei(m_source, AL_BUFFER, 0);  // unqueues everything
  m_free.assign(m_buffers.begin(), m_buffers.end());
  m_decoderDone = !m_decoder->rewind();
}

// Frames decoded into m_pcm; at the end of a looping track decoding goes on from the start.
size_t ZRMusicSource::decode(bool looping) {
  size_t frames = m_decoder->read(m_pcm.data(), kFramesPerBuffer);
  if (frames == 0 && looping && m_decoder->error().empty() && m_decoder->rewind())
    frames = m_decoder->read(m_pcm.data(), kFramesPerBuffer);
  return frames;
}

// Fills and queues at most `most` of the buffers OpenAL is done with.
void ZRMusicSource::refill(bool looping, size_t most) {
  ALint processed = 0;
  alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(m_source, 1, &buffer);
    m_free.push_back(buffer);
  }
  for (size_t filled = 0; filled < most && !m_free.empty() && !m_decoderDone; ++filled) {
    size_t frames = decode(looping);
    if (frames == 0) {
      m_decoderDone = true;
      break;
    }
    ALenum format = m_decoder->channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    ALuint buffer = m_free.back();
    m_free.pop_back();
    alBufferData(buffer, format, m_pcm.data(),
                 static_cast<ALsizei>(frames * m_decoder->channels() * sizeof(int16_t)), m_decoder->sampleRate());
    alSourceQueueBuffers(m_source, 1, &buffer);
  }
}

ZRMusicSource::Progress ZRMusicSource::update(bool playing, bool looping, float volume) {
  if (!m_source) return Progress::Ended;
  if (volume != m_appliedVolume) {
    alSourcef(m_source, AL_GAIN, volume);
    m_appliedVolume = volume;
  }
  ALint state = AL_INITIAL;
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  if (!playing) {
    if (state == AL_PLAYING) alSourcePause(m_source);
    return Progress::Going;
  }
  if (state == AL_PLAYING) {
    refill(looping, kBufferCount);
    return Progress::Going;
  }
  // Just started, paused, starved or played out: one buffer is enough to start on, the rest follow at once.
  refill(looping, 1);
  ALint queued = 0;
  alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
  ALint processed = 0;
  alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
  if (queued <= processed) return m_decoderDone ? Progress::Ended : Progress::Going;
  alSourcePlay(m_source);
  refill(looping, kBufferCount);
  return Progress::Going;
}
