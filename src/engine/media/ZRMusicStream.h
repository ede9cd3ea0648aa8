// The music player over FFmpeg and OpenAL: the file's header is read when it is opened, and a thread of its own
// decodes the track and keeps its OpenAL source fed, so no decoding happens on the main thread and a slow frame
// never starves the music. Headless, whether the track still plays follows the process clock (ZRPlayhead.h), not
// the device's playback, so the answer is the same at the same frame in every run.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ZRMusicManager.h"
#include "ZRPlayhead.h"

class ZRMusicDecoder;

class ZRMusicStream final : public ZRMusicPlayer {
 public:
  // Null, with a log line, when the file cannot be read as audio or no audio device is open.
  static std::unique_ptr<ZRMusicPlayer> open(const std::string& path);
  // The same over a decoder already open on `path` (a movie's sound, say); null, with a log line, when no audio
  // device is open.
  static std::unique_ptr<ZRMusicPlayer> fromDecoder(std::unique_ptr<ZRMusicDecoder> decoder, const std::string& path);
  ~ZRMusicStream() override;

  void setLooping(bool looping) override;
  void play() override;
  void pause() override;
  void stop() override;
  void setVolume(float volume) override;
  float volume() const override;
  bool isPlaying() const override;

 private:
  ZRMusicStream(std::unique_ptr<ZRMusicDecoder> decoder, std::string path);
  void run(std::unique_ptr<ZRMusicDecoder> decoder);
  void change(const std::function<void()>& edit);
  bool playedOut() const;  // on the process clock, headless

  const std::string m_path;
  // Headless: the track's length from its header (0: unknown, it plays until stopped) and where it stands.
  const bool m_onProcessClock;
  const double m_seconds;
  ZRPlayhead m_playhead;  // main thread
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  // What the main thread asks for, read by the stream's thread.
  bool m_wantPlaying = false;
  bool m_looping = false;
  float m_volume = 1.0f;
  bool m_restart = false;  // play from the start: asked after the track had ended
  bool m_quit = false;
  bool m_dirty = false;
  // Set by the stream's thread once a track that does not loop has been played out.
  bool m_ended = false;
  std::thread m_thread;
};
