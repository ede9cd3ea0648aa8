/*
 * Sets up a launched shell harness, a fake game service and a pending-reports path under a
 * temporary directory, then makes the game-services plug-in over them. makePlugin gives every
 * plug-in the same service, file and notification center, and it records tagged events and banners
 * as text lines. The helpers run script calls, drain the main queue, post reachability changes,
 * and read alerts and PlatformConnected values back out. The plug-in is made after the optional
 * launch and released before the shell.
 */
#include "GameCenterTestSupport.h"

#include <gtest/gtest.h>

#include "ZRMainQueue.h"
#include "ZRReachability.h"
#include "ZRShellNotifications.h"

namespace zrtest {

namespace {

// The events' values reach the log in full.
const char* kEventScript = R"(
function raiseExternalEvent(name, values) rec("raiseExternalEvent", name, table.concat(values, ",")) end
)";

// Reachability flags that stay as they are.
class FixedFlags : public zrshell::ZRReachabilitySource {
 public:
  // The flags never change: openChanges gives -1, and draining or closing does nothing.
  explicit FixedFlags(uint32_t flags) : m_flags(flags) {}
  std::optional<uint32_t> flags() override { return m_flags; }
  int openChanges() override { return -1; }
  void drainChanges() override {}
  void closeChanges() override {}

 private:
  uint32_t m_flags;
};

}  // namespace

GameCenterFixture::GameCenterFixture(bool launch)
    : m_pendingFile(m_dir.str() + "/Documents/ZR_GAMECENTER_SAVED_INFO.plist"),
      m_shell(std::make_unique<ShellHarness>(ShellOptions{320, 480, "320x480@2", "", kEventScript})),
      m_service(std::make_shared<FakeGameService>()) {
  // GameCenterBeforeLaunchTest passes false here so it can call in before the first frame.
  if (launch) m_shell->launch();
  // The plug-ins are made once the game is loaded; the bridge's table belongs to the engine's state from the start.
  m_plugin = makePlugin();
  m_shell->log();
}

// The plug-in holds the shell's controller, so it is released first. The queue is then drained of
// work left by teardown.
GameCenterFixture::~GameCenterFixture() {
  m_plugin.reset();
  m_shell.reset();
  settle();
}

std::shared_ptr<zrplugins::ZRGameCenterSupport> GameCenterFixture::makePlugin() {
  zrplugins::ZRGameCenterServices services;
  services.service = m_service;
  services.pendingFilePath = m_pendingFile;
  // Each event becomes one line, for example "postScore p=applegc lb=board".
  services.tagEvent = [this](const std::string& event, const zrtelemetry::Attributes& attributes) {
    std::string line = event;
    for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
    tags.push_back(line);
  };
  services.announce = [this](const std::string& title, const std::string& message) {
    banners.push_back(title + "|" + message);
  };
  services.center = &m_center;
  return zrplugins::ZRGameCenterSupport::create(&m_shell->controller(), std::move(services));
}

void GameCenterFixture::call(const std::string& arguments) {
  m_shell->run("callbacks.callExternalFunction(" + arguments + ")");
}

void GameCenterFixture::settle() {
  // The main queue is drained at most 100 times, which ends the loop even if draining keeps
  // queueing more work.
  for (int turn = 0; turn < 100 && zrplatform::mainQueue().pending() > 0; ++turn) zrplatform::mainQueue().drain();
}

void GameCenterFixture::signIn() {
  call("0");
  settle();
}

void GameCenterFixture::networkStatus(int status) {
  // Status 0 maps to 0, status 1 maps to 0x2, and any other status maps to 0x40002.
  const uint32_t flags = status == 0 ? 0u : status == 1 ? 0x2u : 0x40002u;
  zrshell::ZRReachability reachability(std::make_unique<FixedFlags>(flags), false, nullptr, &m_center);
  // The post goes to the fixture's center, the one the plug-in was given, and is followed by a
  // settle so that resulting sends run.
  m_center.post(zrshell::ZRNetworkReachabilityChangedNotification, &reachability);
  settle();
}

std::string GameCenterFixture::alertTitle() {
  auto screens = m_shell->controller().overlay().screens();
  if (screens.empty()) return "";
  // The result is an empty string when the top screen is not an Alert.
  auto alert = std::dynamic_pointer_cast<zroverlay::Alert>(screens.back());
  return alert ? alert->title() : "";
}

void GameCenterFixture::dismissAlert() {
  EXPECT_TRUE(m_shell->controller().overlay().pressControl("Cancel"));
  // The overlay is advanced so that the dismissal completes before the queue is drained.
  m_shell->controller().overlay().advance(1.0);
  settle();
}

std::vector<std::string> GameCenterFixture::connectedEvents() {
  std::vector<std::string> values;
  for (const std::string& line : m_shell->log({"raiseExternalEvent"})) {
    const std::string prefix = "raiseExternalEvent PlatformConnected ";
    // A rfind at position 0 acts as a prefix test. Only the value after "PlatformConnected " is
    // kept.
    if (line.rfind(prefix, 0) == 0) values.push_back(line.substr(prefix.size()));
  }
  return values;
}

}  // namespace zrtest
