// One run of a game bundle through the shell: the drawing surface (a window, or off-screen when headless), the
// application delegate's start-up (start-up screen, game load, start), then the main loop. Frames are the display's ticks counted from launch;
// an events file is replayed at them, as the window would deliver its input, and one frame can be saved as a PNG.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Bundle.h"
#include "EventScript.h"
#include "PlayerOptions.h"
#include "ZREngine.h"
#include "ZRMainLoop.h"
#include "ZestrelPlayerAppDelegate.h"

namespace zrshell {
class ZRGameViewController;
class GLSurface;
class WindowEvents;
}

namespace zrplayer {

class Player : private zrplatform::TickObserver {
 public:
  Player(const PlayerOptions& options, const BundleLayout& bundle, EventScript events);
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Makes the surface and the controller and launches the game; false (with a message) when the save folder,
  // the engine state or any OpenGL ES 2.0 context cannot be made.
  bool start(std::string* error);
  // Called after each frame is shown, whatever it shows, from the first one on; set before start().
  void setFramePresentedHandler(std::function<void()> handler) { m_framePresented = std::move(handler); }
  // Runs the main loop until the frame count is reached, *stop becomes true or the window closes; returns the
  // frames played.
  long run(const volatile bool* stop);
  // Why the screenshot asked for could not be written; empty when it was (or none was asked for).
  const std::string& screenshotError() const { return m_screenshotError; }
  // The closing line: how many frames were played, where they were drawn and where the screenshot went.
  std::string summary(long frames) const;

  ZR_State* state() const;
  zrshell::ZRGameViewController* controller() const {
    return m_delegate ? m_delegate->gameViewController() : nullptr;
  }
  zrshell::ZestrelPlayerAppDelegate* delegate() const { return m_delegate.get(); }

 private:
  bool needsTicks() const override { return true; }
  void tickWillStart() override;
  void tickDidEnd() override;
  std::unique_ptr<zrshell::GLSurface> makeSurface(std::string* error);
  void apply(const ReplayEvent& event);
  // The frame the screenshot is taken of, 0 while it is not known yet.
  long screenshotTarget() const;
  void saveScreenshot(long frame);

  PlayerOptions m_options;
  BundleLayout m_bundle;
  EventScript m_events;
  std::function<void()> m_framePresented;
  std::unique_ptr<zrshell::ZestrelPlayerAppDelegate> m_delegate;  // owns the controller
  std::unique_ptr<zrshell::WindowEvents> m_windowEvents;
  zrshell::GLSurface* m_surface = nullptr;  // owned by the controller's view
  bool m_windowed = false;
  long m_frame = 0;  // the tick under way, or the last one played
  long m_savedFrame = 0;
  std::string m_screenshotError;
};

}  // namespace zrplayer
