// Drives one engine state through a run: start-up, game load, then one update per frame on a virtual clock.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "Bundle.h"
#include "EventScript.h"
#include "GameView.h"
#include "PlayerOptions.h"
#include "ZRDeviceFacts.h"
#include "ZREngine.h"

namespace zrplayer {

class Player {
 public:
  Player(const PlayerOptions& options, const BundleLayout& bundle, EventScript events);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Creates the state, the game view and loads the game; false (with a message) when the save folder cannot be
  // made. Without a GL context the game still plays, drawing nothing.
  bool start(std::string* error);
  // Plays frames, each drawn into the view, until the frame count is reached, *stop becomes true or the window
  // closes; returns the frames played.
  long run(const volatile bool* stop);
  // Why the screenshot asked for could not be written; empty when it was (or none was asked for).
  const std::string& screenshotError() const { return m_screenshotError; }
  // The closing line: how many frames were played, where they were drawn and where the screenshot went.
  std::string summary(long frames) const;

  ZR_State* state() const { return m_state; }

 private:
  void apply(const ReplayEvent& event);
  void pause(bool bySystem);
  void play();
  void createView();
  // Writes the frame just drawn as the screenshot, when one was asked for.
  void saveScreenshot(long frame);
  zrtelemetry::ProfileKind profileKind() const;

  // How long the last metrics upload and analytics hits may take once the game has ended.
  static constexpr double kTelemetrySendSeconds = 5.0;

  PlayerOptions m_options;
  BundleLayout m_bundle;
  EventScript m_events;
  ZR_State* m_state = nullptr;
  std::set<long long> m_touches;
  int m_pauseCount = 0;
  std::unique_ptr<GameView> m_view;
  std::string m_viewError;
  long m_savedFrame = 0;
  std::string m_screenshotError;
};

}  // namespace zrplayer
