// A game view controller over a recording engine script, drawing off-screen on the virtual clock: every script
// call the shell makes is appended to the script's log, which the tests read back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZRGameViewController.h"

namespace zrtest {

struct ShellOptions {
  int gameWidth = 320;
  int gameHeight = 480;
  std::string device = "320x480@2";
  std::string infoKeys;  // extra Info.plist entries
  std::string script;    // extra engine-script lines, run after the recording functions are defined
};

// Writes the recording bundle of `options` into `bundle` and makes it the main bundle, with the device, a fresh
// application and the virtual clock at 60 ticks a second.
void prepareShellBundle(const TempDir& bundle, const ShellOptions& options);
// An off-screen surface of the current device's pixels.
std::unique_ptr<zrshell::GLSurface> makeDeviceSurface(std::string* reason);
// The recording script's calls since the last read, one a line (see ShellHarness::log), emptying the record.
std::vector<std::string> takeScriptLog(lua_State* L, const std::vector<std::string>& keep = {});
// Plays `count` display ticks of the main loop.
void playTicks(int count);

class ShellHarness {
 public:
  explicit ShellHarness(const ShellOptions& options = {});
  ~ShellHarness();

  zrshell::ZRGameViewController& controller() { return *m_controller; }
  zrshell::EAGLGameView& view() { return *m_controller->gameView(); }
  lua_State* L() const;
  const TempDir& bundle() const { return m_bundle; }
  // The view appears, the game loads, the first play.
  void launch();
  // Plays `count` display ticks of 1/60 s each.
  void ticks(int count);
  // The script calls since the last read, one a line ("play", "update 0.017", "touchDown 160 0 1 1", ...);
  // `keep` lists the call names to keep, all when empty.
  std::vector<std::string> log(const std::vector<std::string>& keep = {});
  // Runs a chunk in the engine's Lua state.
  void run(const std::string& chunk);
  // Destroys the controller (and with it the engine state).
  void destroy() { m_controller.reset(); }

 private:
  TempDir m_bundle;
  TempDir m_saves;
  std::unique_ptr<zrshell::ZRGameViewController> m_controller;
};

}  // namespace zrtest
