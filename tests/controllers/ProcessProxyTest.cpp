// The proxy every program gets: built before main over the null device manager, it never reaches the scripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

#include "ControllerTestSupport.h"
#include "ZRLog.h"

using testing::IsEmpty;
using testing::StartsWith;

namespace {

// The null manager's line, then the proxy's trace word.
const char* const kStartupOutput = "INFO:Using Null Joystick DeviceManager Joysticks will not work\ncreate";

// Runs the real player binary as a headless child over the demo bundle. Its stderr is merged into
// stdout, so the startup log lines and any error line land in the one captured string.
TEST(ProcessProxy, ThePlayerBuildsItBeforeMain) {
  std::string command = std::string(ZR_PLAYER_PATH) + " --headless --frames 303 " + ZR_DEMO_BUNDLE + " 2>&1";
  FILE* player = popen(command.c_str(), "r");
  ASSERT_NE(player, nullptr);
  std::string output;
  char buffer[4096];
  // Reads until fread returns 0 (end of stream or error). Each chunk appends exactly n bytes, so
  // the buffer never needs a terminating null.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, player)) > 0;) output.append(buffer, n);
  // pclose waits for the child and returns its wait status, not its exit code.
  int status = pclose(player);
  // The exit code counts only when the child ended normally, not by a signal. The whole output is
  // printed when this fails.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_THAT(output, StartsWith(kStartupOutput));
  EXPECT_EQ(output.find("ERROR:"), std::string::npos) << output;
}

TEST(ProcessProxy, IsInstalledAndNeverCallsTheScripts) {
  // dynamic_cast gives null for any other proxy type, so this also checks which proxy is
  // installed.
  auto* proxy = dynamic_cast<ZRJoystickProxy*>(ZRGetGameControllerProxy());
  ASSERT_NE(proxy, nullptr);

  // Each joystick callback increments calls. The other functions are empty so that loading,
  // playing, updating and stopping succeed without touching the counter.
  zrtest::Engine engine(
      "calls = 0\n"
      "function joystickConnectedChanged() calls = calls + 1 end\n"
      "function joystickButtonChanged() calls = calls + 1 end\n"
      "function joystickAnalogAxisChanged() calls = calls + 1 end\n"
      "function initEngine() end function play() end function stop() end function update() end\n"
      "function loadProject() game = {attributes = {}} end\n");
  ZR_LoadGame(engine.state(), "game");
  ASSERT_TRUE(ZR_isGameReady(engine.state()));
  zrtest::LogCapture log;
  // Both stderr and the engine's log are captured across play, 100 updates and stop. This checks
  // that the run writes nothing to either and leaves calls at zero.
  testing::internal::CaptureStderr();
  ZR_Play(engine.state());
  for (int frame = 0; frame < 100; ++frame) ZR_Update(engine.state(), 1.0 / 60);
  ZR_Stop(engine.state());
  EXPECT_THAT(testing::internal::GetCapturedStderr(), IsEmpty());
  EXPECT_THAT(log.lines(), IsEmpty());
  // eval returns the script value as text, so "0" means that no joystick callback ever ran.
  EXPECT_EQ(engine.eval("calls"), "0");
}

}  // namespace
