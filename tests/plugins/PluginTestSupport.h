// The plug-ins' tests drive the player's plug-in list in a game view controller over a recording engine script
// (tests/shell/ShellHarness.h). The script also records each external event with its first value and how many
// overlay screens are up as it arrives, and each play with the same count, so one log shows the order of events,
// dismissals and plays.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "ZRPluginManager.h"

namespace zrtest {

class PluginShell {
 public:
  // `infoKeys`: extra Info.plist entries.
  explicit PluginShell(const std::string& infoKeys = "");
  ~PluginShell();

  ShellHarness& shell() { return *m_shell; }
  zrshell::ZRGameViewController& controller() { return m_shell->controller(); }
  // The view appears and the game loads, making the plug-ins; the first frame is not played yet.
  void load();
  // load(), then the first play.
  void launch();
  // Runs `call` as the script's `callbacks.callExternalFunction(...)` arguments, e.g. "'StartBuzz'".
  void call(const std::string& arguments);
  // The log lines of pauses, plays and events since the last read.
  std::vector<std::string> events();
  // The first value of every event raised so far, byte for byte.
  std::vector<std::string> values();
  int pauseCount() { return m_shell->view().pauseCount(); }

  template <class P>
  std::shared_ptr<P> plugin() {
    return std::static_pointer_cast<P>(controller().pluginManager()->pluginForIndentifier(P::pluginIdentifier()));
  }

 private:
  std::unique_ptr<ShellHarness> m_shell;
};

}  // namespace zrtest
