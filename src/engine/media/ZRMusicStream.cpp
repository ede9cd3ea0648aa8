// Gives each track a thread of its own. The main thread's calls go through change, which edits the
// requested fields under m_mutex, sets m_dirty and wakes the thread. run copies those fields,
// steps a ZRMusicSource outside the lock and marks m_ended when a track that does not loop plays
// out. Headless, play and isPlaying go by m_playhead instead. The destructor sets m_quit and
// joins.
#define AL_ALEXT_PROTOTYPES 1
#include "ZRMusicStream.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>

#include "ZRClock.h"
#include "ZRLog.h"
#include "ZRMainQueue.h"
#include "ZRMusicDecoder.h"
#include "ZRMusicSource.h"
#include "ZROpenAL.h"

namespace {

// How often a playing track's buffers are looked at; a buffer holds about 0.19 s at 44.1 kHz.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);

// The engine's log is written on the main thread only.
void logOnMainThread(std::string line) {
  zrplatform::mainQueue().post([line = std::move(line)] { LOGE("ZRMusic", "%s", line.c_str()); });
}

}  // namespace

std::unique_ptr<ZRMusicPlayer> ZRMusicStream::open(const std::string& path) {
  std::string error;
  auto decoder = ZRMusicDecoder::open(path, &error);
  if (!decoder) {
    LOGE("ZRMusic", "Could not open the music file %s: %s", path.c_str(), error.c_str());
    return nullptr;
  }
  return fromDecoder(std::move(decoder), path);
}

std::unique_ptr<ZRMusicPlayer> ZRMusicStream::fromDecoder(std::unique_ptr<ZRMusicDecoder> decoder,
                                                          const std::string& path) {
  // Checked before any thread is made, so without an audio device the caller gets null and a log
  // line.
  if (!zrplatform::openALContext()) {
    LOGE("ZRMusic", "Could not play the music file %s: no audio device", path.c_str());
    return nullptr;
  }
  return std::unique_ptr<ZRMusicPlayer>(new ZRMusicStream(std::move(decoder), path));
}

ZRMusicStream::ZRMusicStream(std::unique_ptr<ZRMusicDecoder> decoder, std::string path)
    : m_path(std::move(path)), m_onProcessClock(zrplatform::clock::isVirtual()), m_seconds(decoder->seconds()) {
  m_thread = std::thread([this, decoder = std::move(decoder)]() mutable { run(std::move(decoder)); });
}

ZRMusicStream::~ZRMusicStream() {
  change([this] { m_quit = true; });
  m_thread.join();
}

void ZRMusicStream::change(const std::function<void()>& edit) {
  {
    std::lock_guard lock(m_mutex);
    edit();
    m_dirty = true;
  }
  m_changed.notify_one();
}

bool ZRMusicStream::playedOut() const {
  // Example: a 30 s track, not looping, whose playhead reads 30.2 s is played out. A looping
  // track, or one of unknown length (0), never is.
  return m_onProcessClock && !m_looping && m_seconds > 0 &&
         m_playhead.position(zrplatform::clock::monotonic()) >= m_seconds;
}

void ZRMusicStream::setLooping(bool looping) {
  // Example: after 75 s of a 30 s loop, wrap leaves the playhead at 15 s, so headless the track
  // ends 15 s later.
  change([&] {
    // The loop under way is the last one.
    if (m_looping && !looping) m_playhead.wrap(m_seconds, zrplatform::clock::monotonic());
    m_looping = looping;
  });
}

void ZRMusicStream::play() {
  change([this] {
    const double now = zrplatform::clock::monotonic();
    // Headless and played out: the playhead starts over, and m_ended is forced so that the thread
    // also restarts the source from its start.
    if (playedOut()) {
      m_playhead.start(now);
      m_ended = true;  // the stream's thread starts the sound from the start too
    } else {
      m_playhead.resume(now);
    }
    if (m_ended) m_restart = true;
    m_ended = false;
    m_wantPlaying = true;
  });
}

void ZRMusicStream::pause() {
  change([this] {
    m_playhead.pause(zrplatform::clock::monotonic());
    m_wantPlaying = false;
  });
}

void ZRMusicStream::stop() { pause(); }

void ZRMusicStream::setVolume(float volume) {
  change([&] { m_volume = volume; });
}

float ZRMusicStream::volume() const {
  std::lock_guard lock(m_mutex);
  return m_volume;
}

bool ZRMusicStream::isPlaying() const {
  std::lock_guard lock(m_mutex);
  if (m_onProcessClock) return m_wantPlaying && !playedOut();
  return m_wantPlaying && !m_ended;
}

void ZRMusicStream::run(std::unique_ptr<ZRMusicDecoder> decoder) {
  // A context of this thread's own keeps the music going while the sound manager clears the current one.
  alcSetThreadContext(zrplatform::openALContext());
  {
    ZRMusicSource source(std::move(decoder));
    if (!source.valid()) logOnMainThread("Could not play the music file " + m_path + ": no OpenAL source");
    bool reported = false;
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
      if (m_restart) source.restart();
      m_restart = false;
      m_dirty = false;
      bool playing = m_wantPlaying && !m_ended;
      bool looping = m_looping;
      float volume = m_volume;
      lock.unlock();
      // Decoding and OpenAL calls run without the lock, so the main thread's calls never wait on
      // them.
      auto progress = source.update(playing, looping, volume);
      lock.lock();
      if (!reported && !source.decoder().error().empty()) {
        logOnMainThread("Could not decode the music file " + m_path + ": " + source.decoder().error());
        reported = true;
      }
      // Ended counts only when this step played, and a restart asked for while update ran wins
      // over the end just seen.
      if (progress == ZRMusicSource::Progress::Ended && playing && !m_restart) m_ended = true;
      bool pumping = m_wantPlaying && !m_ended;
      // While pumping, the thread wakes every kPumpInterval to refill buffers; paused, stopped or
      // ended, it sleeps until the next change.
      if (pumping)
        m_changed.wait_for(lock, kPumpInterval, [this] { return m_dirty; });
      else
        m_changed.wait(lock, [this] { return m_dirty; });
    }
  }
  alcSetThreadContext(nullptr);
}
