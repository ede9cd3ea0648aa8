// The game-services plug-in over a launched game view controller (a recording engine script, off-screen, on the
// virtual clock) with a scripted game service: operations are called from the scripts, the service's answers
// arrive on the main queue, and the tests read the script's events, the metrics tags, the banners announced, the
// alerts and screens in the overlay, and the pending-work file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FakeGameService.h"
#include "ShellHarness.h"
#include "ZRGameCenterSupport.h"
#include "ZRNotificationCenter.h"

namespace zrtest {

class GameCenterFixture {
 public:
  // `launch`: the view appears and plays its first frame first.
  explicit GameCenterFixture(bool launch = true);
  ~GameCenterFixture();

  // A plug-in over the fake service (made again by each call: a second plug-in stands for the next launch).
  std::shared_ptr<zrplugins::ZRGameCenterSupport> makePlugin();
  zrplugins::ZRGameCenterSupport& plugin() { return *m_plugin; }
  FakeGameService& service() { return *m_service; }
  ShellHarness& shell() { return *m_shell; }

  // Calls an operation from the scripts: callbacks.callExternalFunction(arguments).
  void call(const std::string& arguments);
  // Runs the main queue until nothing is left on it.
  void settle();
  // Signs in (operation 0) and lets every answer arrive.
  void signIn();
  // Posts the network's status (0 not reachable, 1 Wi-Fi, 2 cellular), as the shell's reachability would.
  void networkStatus(int status);
  // The title of the topmost alert, empty when none is up; dismissing it presses its button.
  std::string alertTitle();
  void dismissAlert();
  // "PlatformConnected" events since the last read, each as its value.
  std::vector<std::string> connectedEvents();
  const std::string& pendingFile() const { return m_pendingFile; }

  std::vector<std::string> tags;     // "event p=applegc lb=board"
  std::vector<std::string> banners;  // "title|message"

 private:
  // Before the shell: the engine state's bridge keeps the plug-ins, which use these until they go.
  TempDir m_dir;
  std::string m_pendingFile;
  zrplatform::NotificationCenter m_center;
  std::unique_ptr<ShellHarness> m_shell;
  std::shared_ptr<FakeGameService> m_service;
  std::shared_ptr<zrplugins::ZRGameCenterSupport> m_plugin;
};

}  // namespace zrtest
