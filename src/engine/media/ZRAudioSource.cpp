/*
 * Drives one OpenAL source per voice, and every call returns early when the source name is zero,
 * so a voice without a device does nothing. Play, pause, stop, pitch and looping also keep a
 * state, a loop flag and a playhead. On a virtual process clock, isStopped judges the end from the
 * queued sounds' length and the playhead instead of asking the device. The playhead reads `now()`,
 * a process-wide clock that holdAll freezes while the device is paused. Queued sounds are held by
 * shared pointer until they are unqueued or the voice is destroyed.
 */
#include "ZRAudioSource.h"

#include "SGSound.h"
#include "ZRClock.h"
#include "ZROpenAL.h"

using zrplatform::checkOpenALError;

namespace {

// True when the run is headless; the voice then counts its own end instead of asking the device.
bool onProcessClock() { return zrplatform::clock::isVirtual(); }

// The voices' clock: the process clock less the time the device was paused (main thread only).
struct DeviceHolds {
  // Whether the device is paused right now.
  bool held = false;
  // The monotonic clock reading when the current hold began.
  double since = 0;
  // Seconds spent held in all earlier holds, taken off the clock.
  double total = 0;
};
DeviceHolds g_holds;

double now() {
  const double clock = zrplatform::clock::monotonic();
  // While held, the clock stays at the moment the hold began. Example: a hold from 10 to 12 leaves
  // total 2, so at clock 15 now() is 13. A later hold starting at 20 keeps now() at 18 until it
  // ends.
  return (g_holds.held ? g_holds.since : clock) - g_holds.total;
}

}  // namespace

ZRAudioSource::ZRAudioSource() {
  if (!zrplatform::openALContext()) return;  // no sound card: a voice that plays nothing
  alGenSources(1, &m_source);
  // A failed generate leaves the source name 0, so the voice then behaves as one without a device.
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

// Measured from the buffers themselves: seconds = bytes × 8 / bits / channels / rate. For example,
// 176400 bytes of 16-bit stereo at 44100 Hz is 1 second.
double ZRAudioSource::queuedSeconds() const {
  double seconds = 0;
  for (const auto& sound : m_queued) {
    for (int32_t i = 0; i < sound->bufferCount(); ++i) {
      ALint bytes = 0, bits = 0, channels = 0, rate = 0;
      alGetBufferi(sound->buffers()[i], AL_SIZE, &bytes);
      alGetBufferi(sound->buffers()[i], AL_BITS, &bits);
      alGetBufferi(sound->buffers()[i], AL_CHANNELS, &channels);
      alGetBufferi(sound->buffers()[i], AL_FREQUENCY, &rate);
      // A buffer whose format reads as zero adds nothing instead of dividing by zero.
      if (bits > 0 && channels > 0 && rate > 0) seconds += static_cast<double>(bytes) * 8 / bits / channels / rate;
    }
  }
  return seconds;
}

bool ZRAudioSource::playedOut() const {
  // An Initial or Paused voice never counts as played out. A looping voice counts as played out
  // only once it is stopped.
  return m_state == State::Stopped ||
         (m_state == State::Playing && !m_looping && m_playhead.position(now()) >= m_length);
}

void ZRAudioSource::holdAll(bool held) {
  // A repeated hold or release changes nothing, so each pause adds to the total only once.
  if (held == g_holds.held) return;
  const double clock = zrplatform::clock::monotonic();
  if (held)
    g_holds.since = clock;
  else
    g_holds.total += clock - g_holds.since;
  g_holds.held = held;
}

bool ZRAudioSource::isStopped() const {
  if (!m_source) return true;
  // Headless, the device state is never read, so the end depends only on the playhead and the
  // measured length.
  if (onProcessClock()) {
    if (!playedOut()) return false;
    // The device may still be mixing it: stopped now, its buffers can be taken off without a fault.
    alSourceStop(m_source);
    return true;
  }
  ALint state = AL_INITIAL;  // a query that fails (no context current while suspended) is no end of the sound
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  return state == AL_STOPPED;
}

void ZRAudioSource::play() {
  if (!m_source) return;
  // As OpenAL does: a paused voice goes on, any other starts from the beginning.
  if (m_state == State::Paused) {
    m_playhead.resume(now());
  } else {
    // The length is taken at start, so sounds queued later do not lengthen this play.
    m_length = queuedSeconds();
    m_playhead.start(now());
  }
  m_state = State::Playing;
  alSourcePlay(m_source);
  checkOpenALError("ZRAudioSource::play : alSourcePlay");
}

void ZRAudioSource::pause() {
  if (!m_source) return;
  // A voice that has already played out stays Playing with its playhead running, so playedOut
  // keeps answering true.
  if (m_state == State::Playing && !playedOut()) {
    m_playhead.pause(now());
    m_state = State::Paused;
  }
  // The device is paused whatever the recorded state.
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
  m_state = State::Stopped;
  alSourceStop(m_source);
  checkOpenALError("ZRAudioSource::stop : alSourceStop");
  // The source is stopped first, because OpenAL refuses a buffer change on a playing or paused
  // source.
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
  // The playhead gets the new rate together with the current time, so a pitch change mid-play
  // moves the headless end.
  m_playhead.setRate(pitch, now());
  alSourcef(m_source, AL_PITCH, pitch);
  checkOpenALError("ZRAudioSource::setPitch: alSourcef");
}

void ZRAudioSource::setLooping(bool looping) {
  if (!m_source) return;
  // The loop under way is the last one.
  if (m_looping && !looping) m_playhead.wrap(m_length, now());
  m_looping = looping;
  alSourcei(m_source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  checkOpenALError("ZRAudioSource::setLooping: alSourcei (AL_LOOPING)");
}

bool ZRAudioSource::isLooping() const {
  if (!m_source) return false;
  ALint looping = AL_FALSE;
  // Answered by the source's own setting, not by the recorded loop flag.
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
  // The sound is kept even when nothing reaches the device (no source or no buffers), so
  // queuedSoundCount still counts it.
  m_queued.push_back(sound);
  if (!m_source || sound->bufferCount() < 1) return;
  alSourceQueueBuffers(m_source, sound->bufferCount(), sound->buffers());
  checkOpenALError("ZRAudioSource::queueBuffers: alSourceQueueBuffers");
}

void ZRAudioSource::unqueueBuffers() {
  detachBuffers(nullptr);
  while (!m_queued.empty()) m_queued.pop_back();
}
