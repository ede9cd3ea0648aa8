// Background music: one track at a time, through a process-wide manager with three states (playing, paused,
// stopped) over one ZRMusic, the wrapper of the current player. The scripts reach it through `platformWrappers`
// and the plain entry points ZRPlayAACFile and the rest (declared in ZRHostHelpers.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

// What ZRMusic needs of an audio player (ZRMusicStream plays files; tests put a recorder in its place).
class ZRMusicPlayer {
 public:
  virtual ~ZRMusicPlayer() = default;
  virtual void setLooping(bool looping) = 0;  // endlessly, or once
  virtual void play() = 0;                    // from where it stands; from the start once played out
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual void setVolume(float volume) = 0;
  virtual float volume() const = 0;
  virtual bool isPlaying() const = 0;
};

// Makes a player for a file; null when the file cannot be played.
using ZRMusicPlayerFactory = std::function<std::unique_ptr<ZRMusicPlayer>(const std::string& path)>;

class ZRMusic {
 public:
  explicit ZRMusic(ZRMusicPlayerFactory factory);

  // Replaces the current player with one for `path`; false when none could be made.
  bool initSound(const std::string& path, bool looping);
  void play();
  void stop();
  void pause();
  void resume();
  // Stored and, while the track plays, applied at once; nothing at all without a player.
  void setVolume(float volume);
  float getVolume() const;
  bool isPlaying() const;
  bool isValid() const { return m_player != nullptr; }

 private:
  ZRMusicPlayerFactory m_factory;
  std::unique_ptr<ZRMusicPlayer> m_player;
  float m_volume = 1.0f;
};

// A state of the manager; each operation answers the number of the state to move to.
class ZRMusicState {
 public:
  explicit ZRMusicState(ZRMusic* music) : m_music(music) {}
  virtual ~ZRMusicState() = default;
  virtual int play(const std::string& path, bool looping) = 0;  // an empty path means none
  virtual int pause() = 0;
  virtual int stop() = 0;

 protected:
  // Stops what plays when asked, loads the path and starts it: playing on success, else stopped.
  int load(const std::string& path, bool looping, bool stopFirst);
  ZRMusic* m_music;  // not owned
};

enum ZRMusicStateNumber { ZRMusicPlaying = 0, ZRMusicPaused = 1, ZRMusicStopped = 2 };

class ZRMusicPlayingState : public ZRMusicState {
 public:
  using ZRMusicState::ZRMusicState;
  int play(const std::string& path, bool looping) override;
  int pause() override;
  int stop() override;
};

class ZRMusicPausedState : public ZRMusicState {
 public:
  using ZRMusicState::ZRMusicState;
  int play(const std::string& path, bool looping) override;
  int pause() override;
  int stop() override;
};

class ZRMusicStoppedState : public ZRMusicState {
 public:
  using ZRMusicState::ZRMusicState;
  int play(const std::string& path, bool looping) override;
  int pause() override;
  int stop() override;
};

class ZRMusicManager {
 public:
  // The process-wide manager, made on first use; it plays files through ZRMusicStream.
  static ZRMusicManager& sharedMusicManager();

  explicit ZRMusicManager(ZRMusicPlayerFactory factory);
  ZRMusicManager(const ZRMusicManager&) = delete;
  ZRMusicManager& operator=(const ZRMusicManager&) = delete;

  void playMusic(const std::string& path, bool looping);
  void pauseMusic();
  void stopMusic();
  void transitionToNewState(int state);
  void setVolume(float volume);
  float getVolume() const;
  bool isPlaying() const;
  ZRMusicState* currentState() const { return m_currentState; }
  void setCurrentState(ZRMusicState* state) { m_currentState = state; }

 private:
  ZRMusic m_music;
  std::map<int, std::unique_ptr<ZRMusicState>> m_states;
  ZRMusicState* m_currentState = nullptr;
};
