// The music manager's state machine over a player that records what it is asked to do.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZRMusicManager.h"

namespace {

// Logs each call it receives as a short string in a log shared with the harness, and tracks its
// own volume and playing flag; its destructor logs "release", which shows when the manager drops a
// track.
class RecordingPlayer : public ZRMusicPlayer {
 public:
  // The log is held by reference, and Harness declares `calls` before `manager`, so the manager
  // and its player are destroyed while the log still exists.
  RecordingPlayer(std::vector<std::string>& calls, std::string name) : m_calls(calls), m_name(std::move(name)) {}
  ~RecordingPlayer() override { m_calls.push_back("release " + m_name); }
  void setLooping(bool looping) override { m_calls.push_back(looping ? "loop" : "once"); }
  void play() override {
    m_calls.push_back("play");
    m_playing = true;
  }
  void pause() override {
    m_calls.push_back("pause");
    m_playing = false;
  }
  void stop() override {
    m_calls.push_back("stop");
    m_playing = false;
  }
  void setVolume(float volume) override {
    std::ostringstream call;
    // Default stream formatting makes 1.0f print as "volume 1" and 0.7f as "volume 0.7", which are
    // the strings the expected call lists use.
    call << "volume " << volume;
    m_calls.push_back(call.str());
    m_volume = volume;
  }
  float volume() const override { return m_volume; }
  bool isPlaying() const override { return m_playing; }
  // Clears the playing flag without logging anything, so the manager sees the track as ended
  // without having asked for it.
  void runOut() { m_playing = false; }  // a track that does not loop has ended by itself

 private:
  std::vector<std::string>& m_calls;
  std::string m_name;
  float m_volume = 1.0f;
  bool m_playing = false;
};

// A manager over recording players; files whose name starts with "bad" cannot be played.
struct Harness {
  std::vector<std::string> calls;
  RecordingPlayer* current = nullptr;
  // The factory logs "load <path>" before it decides, so failed loads also show in the log.
  // rfind(…, 0) == 0 tests whether the path starts with "bad". `current` points at the newest
  // player, which the manager owns.
  ZRMusicManager manager{[this](const std::string& path) -> std::unique_ptr<ZRMusicPlayer> {
    calls.push_back("load " + path);
    if (path.rfind("bad", 0) == 0) return nullptr;
    auto player = std::make_unique<RecordingPlayer>(calls, path);
    current = player.get();
    return player;
  }};

  // "play <path> [loop]", "play" (no path), "pause", "stop", "volume <v>".
  void apply(const std::string& operation) {
    std::istringstream words(operation);
    std::string verb, argument, loop;
    // Missing words stay empty: a bare "play" passes an empty path, and looping is chosen only
    // when the third word is "loop".
    words >> verb >> argument >> loop;
    if (verb == "play") manager.playMusic(argument, loop == "loop");
    if (verb == "pause") manager.pauseMusic();
    if (verb == "stop") manager.stopMusic();
    if (verb == "volume") manager.setVolume(std::stof(argument));
  }

  // Maps the manager's current state object to its enum value by dynamic_cast, and returns -1 for
  // a null state or any other type.
  int state() const {
    ZRMusicState* state = manager.currentState();
    if (dynamic_cast<ZRMusicPlayingState*>(state)) return ZRMusicPlaying;
    if (dynamic_cast<ZRMusicPausedState*>(state)) return ZRMusicPaused;
    if (dynamic_cast<ZRMusicStoppedState*>(state)) return ZRMusicStopped;
    return -1;
  }
};

using Calls = std::vector<std::string>;

TEST(MusicManager, EachStateAnswersEachOperationAsItsTableSays) {
  struct Case {
    Calls setup;
    std::string operation;
    int state;
    Calls calls;
  };
  // Setup sequences that leave track "a" loaded and playing, paused, or stopped.
  const Calls playing = {"play a"};
  const Calls paused = {"play a", "pause"};
  const Calls stopped = {"play a", "stop"};
  // From playing or paused, a new path first stops and releases the old track. From stopped it
  // only releases it, and a failed load still ends in Stopped. Resuming from paused reapplies the
  // volume before play.
  const Case cases[] = {
      {{}, "play b", ZRMusicPlaying, {"load b", "once", "volume 1", "play"}},
      {{}, "play b loop", ZRMusicPlaying, {"load b", "loop", "volume 1", "play"}},
      {{}, "play bad", ZRMusicStopped, {"load bad"}},
      {{}, "play", ZRMusicStopped, {}},
      {{}, "pause", ZRMusicStopped, {}},
      {{}, "stop", ZRMusicStopped, {}},
      {playing, "play c", ZRMusicPlaying, {"stop", "release a", "load c", "once", "volume 1", "play"}},
      {playing, "play bad", ZRMusicStopped, {"stop", "release a", "load bad"}},
      {playing, "play", ZRMusicPlaying, {}},
      {playing, "pause", ZRMusicPaused, {"pause"}},
      {playing, "stop", ZRMusicStopped, {"stop"}},
      {paused, "play c", ZRMusicPlaying, {"stop", "release a", "load c", "once", "volume 1", "play"}},
      {paused, "play bad", ZRMusicStopped, {"stop", "release a", "load bad"}},
      {paused, "play", ZRMusicPlaying, {"volume 1", "play"}},
      {paused, "pause", ZRMusicPaused, {}},
      {paused, "stop", ZRMusicStopped, {"stop"}},
      {stopped, "play", ZRMusicStopped, {}},
      {stopped, "pause", ZRMusicStopped, {}},
      {stopped, "play c", ZRMusicPlaying, {"release a", "load c", "once", "volume 1", "play"}},
  };
  for (const auto& c : cases) {
    Harness h;
    for (const auto& step : c.setup) h.apply(step);
    // The log is cleared so that only the calls made by the operation under test are compared.
    h.calls.clear();
    h.apply(c.operation);
    std::string name = testing::PrintToString(c.setup) + " then " + c.operation;
    EXPECT_EQ(h.state(), c.state) << name;
    EXPECT_EQ(h.calls, c.calls) << name;
  }
}

TEST(MusicManager, WithoutAPlayerPausingAndResumingStop) {
  for (int from : {ZRMusicPlaying, ZRMusicPaused}) {
    Harness h;
    // The state is forced without loading any track, so there is no player for pause or play to
    // act on.
    h.manager.transitionToNewState(from);
    h.apply(from == ZRMusicPlaying ? "pause" : "play");
    EXPECT_EQ(h.state(), ZRMusicStopped) << from;
    EXPECT_TRUE(h.calls.empty()) << from;
  }
}

TEST(MusicManager, VolumeIsKeptOnlyOnceATrackIsLoadedAndReachesAPausedTrackWhenItResumes) {
  Harness h;
  h.apply("volume 0.3");  // no track yet: forgotten
  // Before any track is loaded, getVolume() reports 0, not the 0.3 that was asked for.
  EXPECT_EQ(h.manager.getVolume(), 0.0f);
  h.apply("play a");
  EXPECT_EQ(h.calls, (Calls{"load a", "once", "volume 1", "play"}));
  h.apply("volume 0.7");  // playing: applied at once
  h.apply("pause");
  h.apply("volume 0.4");  // paused: kept for later
  // While paused, getVolume() still reports 0.7. The 0.4 is sent on resume and then used for the
  // next track's load.
  EXPECT_EQ(h.manager.getVolume(), 0.7f);
  h.apply("play");
  h.apply("play b");  // the next track plays at the kept volume
  EXPECT_EQ(h.calls, (Calls{"load a", "once", "volume 1", "play", "volume 0.7", "pause", "volume 0.4", "play",
                            "stop", "release a", "load b", "once", "volume 0.4", "play"}));
  EXPECT_EQ(h.manager.getVolume(), 0.4f);
}

TEST(MusicManager, AnyNonZeroLoopFlagLoopsEndlessly) {
  Harness h;
  // Loop counts are not honoured: 5 is treated like true and logs "loop".
  h.manager.playMusic("a", 5);
  EXPECT_EQ(h.calls, (Calls{"load a", "loop", "volume 1", "play"}));
}

TEST(MusicManager, ATrackThatRanOutStaysInThePlayingState) {
  Harness h;
  h.apply("play a");
  h.current->runOut();
  // isPlaying() follows the player, while the state stays Playing, so the next play still stops
  // and releases the old track.
  EXPECT_FALSE(h.manager.isPlaying());
  EXPECT_EQ(h.state(), ZRMusicPlaying);
  h.calls.clear();
  h.apply("play b");
  EXPECT_EQ(h.calls, (Calls{"stop", "release a", "load b", "once", "volume 1", "play"}));
  EXPECT_TRUE(h.manager.isPlaying());
}

}  // namespace
