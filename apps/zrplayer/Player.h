// Drives one engine state through a run: start-up, game load, then one update per frame on a virtual clock.
#pragma once

#include <set>

#include "Bundle.h"
#include "EventScript.h"
#include "PlayerOptions.h"
#include "ZREngine.h"

namespace zrplayer {

class Player {
 public:
  Player(const PlayerOptions& options, const BundleLayout& bundle, EventScript events);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Creates the state and loads the game; false (with a message) when the save folder cannot be made.
  bool start(std::string* error);
  // Plays frames until the frame count is reached or *stop becomes true; returns the frames played.
  long run(const volatile bool* stop);

  ZR_State* state() const { return m_state; }

 private:
  void apply(const ReplayEvent& event);
  void pause(bool bySystem);
  void play();

  PlayerOptions m_options;
  BundleLayout m_bundle;
  EventScript m_events;
  ZR_State* m_state = nullptr;
  std::set<long long> m_touches;
  int m_pauseCount = 0;
};

}  // namespace zrplayer
