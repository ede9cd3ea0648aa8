// The player in a real window under Xvfb, driven by real X input through xdotool: a click reaches touchDown at
// the game's scale, a drag touchMoved, losing the focus pauses the game and says so to the scripts, and a resize
// and the R key turn it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "PlayerWorld.h"
#include "RunRecords.h"
#include "TestSupport.h"

namespace {

using zrtest::TempDir;

const char* kEngine = R"(
  function initEngine() end
  function loadProject(p)
    game = { attributes = { displaySize = { width = { _value = 100 }, height = { _value = 150 } } } }
  end
  local function say(text) print(text) io.stdout:flush() end
  function touchDown(x, y, id, count) say(string.format("down %g %g %d %d", x, y, id, count)) end
  function touchMoved(x, y, id) say(string.format("moved %g %g %d", x, y, id)) end
  function touchUp(x, y, id, count) say(string.format("up %g %g %d %d", x, y, id, count)) end
  function systemInitiatedPause() say("paused by the system") end
  function play() say("playing") end
  function raiseExternalEvent(name, values) say("event " .. name) end
  function deviceOrientationChanged(code, animated) say("orientation " .. code .. " " .. tostring(animated)) end
  function update(dt) end
)";

// Runs an xdotool command line on the display; its first output line.
std::string xdotool(const std::string& display, const std::string& arguments) {
  const std::string command = "DISPLAY=" + display + " timeout 30 xdotool " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  char line[256] = {};
  std::string first = fgets(line, sizeof line, pipe) ? std::string(line, strcspn(line, "\n")) : "";
  pclose(pipe);
  return first;
}

// Waits up to thirty seconds (a loaded machine starts a player slowly) for `texts` to appear in the file, in order.
bool waitFor(const std::string& path, const std::vector<std::string>& texts) {
  for (int i = 0; i < 600; ++i) {
    if (inOrder(zrtest::readFile(path), texts)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(WindowedPlayer, ClicksDragsAndFocusReachTheScriptsThroughTheWindow) {
  zrtest::XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  TempDir bundle, home, out;
  bundle.write("Info.plist",
               "<plist><dict><key>CFBundleIdentifier</key><string>t.window</string>"
               "<key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationPortrait</string>"
               "<string>UIInterfaceOrientationLandscapeRight</string><string>UIInterfaceOrientationLandscapeLeft</string>"
               "</array></dict></plist>");
  bundle.write("engine.lua", kEngine);
  bundle.write("game.gameproj", "");
  const std::string log = (out.path() / "player.txt").string();
  // The device is 200x300 pixels, the game 100x150: window pixels are two game units each. SDL drops a click
  // that comes within 10 ms of the window's focus (one that only brings the window forward); here the first click
  // may come with the focus, so it counts.
  zrtest::ChildProcess player({ZRPLAYER_PATH, "--device", "200x300@1", bundle.str()}, log,
                              {"DISPLAY=" + server.display(), "XDG_DATA_HOME=" + home.str(),
                               "SDL_MOUSE_FOCUS_CLICKTHROUGH=1"});

  const std::string window = xdotool(server.display(), "search --sync --name zrplayer");
  ASSERT_FALSE(window.empty()) << zrtest::readFile(log);
  // The start-up screen takes every touch for its 5 s; the clicks are for the game.
  ASSERT_TRUE(waitFor(log, {"playing"})) << zrtest::readFile(log);

  xdotool(server.display(), "mousemove --sync --window " + window + " 50 60 click 1");
  EXPECT_TRUE(waitFor(log, {"down 25 30 1 1"})) << zrtest::readFile(log);
  EXPECT_TRUE(waitFor(log, {"up 25 30 1 0"})) << zrtest::readFile(log);

  xdotool(server.display(), "mousemove --sync --window " + window + " 20 20 mousedown 1");
  xdotool(server.display(), "mousemove --sync --window " + window + " 40 60");
  xdotool(server.display(), "mouseup 1");
  EXPECT_TRUE(waitFor(log, {"down 10 10 1 1"})) << zrtest::readFile(log);
  EXPECT_TRUE(waitFor(log, {"moved 20 30 1"})) << zrtest::readFile(log);

  xdotool(server.display(), "windowfocus --sync " + window);
  const std::string root = xdotool(server.display(), "search --maxdepth 0 \"\"");
  xdotool(server.display(), "windowfocus " + root);
  EXPECT_TRUE(waitFor(log, {"paused by the system", "event AppHibernateStart"})) << zrtest::readFile(log);
  xdotool(server.display(), "windowfocus --sync " + window);
  EXPECT_TRUE(waitFor(log, {"event AppHibernateStart", "event AppHibernateResume", "playing"})) << zrtest::readFile(log);

  // Made wider than high, the window turns the game to landscape (right, code 0); R turns it to the other one.
  xdotool(server.display(), "windowsize --sync " + window + " 300 200");
  EXPECT_TRUE(waitFor(log, {"playing", "orientation 0 true"})) << zrtest::readFile(log);
  xdotool(server.display(), "key r");
  EXPECT_TRUE(waitFor(log, {"orientation 0 true", "orientation 1 true"})) << zrtest::readFile(log);

  const int status = player.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zrtest::readFile(log);
  EXPECT_NE(zrtest::readFile(log).find("zrplayer: played"), std::string::npos) << zrtest::readFile(log);
  EXPECT_NE(zrtest::readFile(log).find("into a 300x200 window"), std::string::npos) << zrtest::readFile(log);
}

}  // namespace

// Keys typed on the X keyboard reach the game through the text-entry screen: SDL's text input types into its
// box, backspace edits, return finishes, and the text arrives as the answer.
TEST(WindowedPlayer, TypedKeysReachTheScriptThroughTheTextEntryScreen) {
  zrtest::XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  TempDir bundle, home, out;
  bundle.write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>t.typing</string></dict></plist>");
  bundle.write("engine.lua", std::string(kEngine) + R"(
  local frames = 0
  function update(dt)
    frames = frames + 1
    if frames == 3 then
      callbacks.callExternalFunction("KeyboardInput", "Name?", "Al", 0)
      say("asked")
    end
  end
  function raiseExternalEvent(name, values) say("event " .. name .. " [" .. tostring(values[1]) .. "]") end
)");
  bundle.write("game.gameproj", "");
  const std::string log = (out.path() / "player.txt").string();
  zrtest::ChildProcess player({ZRPLAYER_PATH, "--device", "200x300@1", bundle.str()}, log,
                              {"DISPLAY=" + server.display(), "XDG_DATA_HOME=" + home.str()});
  const std::string window = xdotool(server.display(), "search --sync --name zrplayer");
  ASSERT_FALSE(window.empty()) << zrtest::readFile(log);
  ASSERT_TRUE(waitFor(log, {"asked"})) << zrtest::readFile(log);
  xdotool(server.display(), "windowfocus --sync " + window);
  xdotool(server.display(), "type --delay 50 ex");
  xdotool(server.display(), "key --delay 50 BackSpace x Return");
  EXPECT_TRUE(waitFor(log, {"event keyboardInputEntered [Alex]", "playing"})) << zrtest::readFile(log);
  const int status = player.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zrtest::readFile(log);
}

// The demo in a window on its first launch, driven by real X input: the name typed on the X keyboard reaches it
// through the text-entry screen, and clicks reach its own buttons and the controls of the screens they bring up
// (the store's sheet, the compose sheet, the in-app browser's control, the leaderboard), and losing the focus
// pauses it until the focus is back.
TEST(WindowedPlayer, TheDemoTakesTypedTextAndClicksThroughThePlayersScreens) {
  zrtest::XvfbServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  PlayerWorld world;
  const std::string log = (world.root() / "tmp/player.txt").string();
  std::vector<std::string> environment = world.environment();
  environment.push_back("DISPLAY=" + server.display());
  environment.push_back("SDL_MOUSE_FOCUS_CLICKTHROUGH=1");
  zrtest::ChildProcess player({ZRPLAYER_PATH, "--device", "320x480@1", ZR_DEMO_BUNDLE}, log, environment);
  const std::string window = xdotool(server.display(), "search --sync --name zrplayer");
  ASSERT_FALSE(window.empty()) << zrtest::readFile(log);
  // Clicks at window pixels, each once the screen it is meant for has had the time to slide in.
  auto click = [&](int x, int y) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    xdotool(server.display(),
            "mousemove --sync --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  };
  const struct {
    std::vector<std::pair<int, int>> clicks;
    std::vector<std::string> then;
  } steps[] = {
      {{{60, 400}, {236, 441}}, {"demo: buying org.zestrel.demo.coins", "demo: bought; 100 coins"}},
      {{{282, 28}, {266, 42}}, {"Outbox: post kept as "}},
      {{{38, 28}, {160, 292}}, {"demo: paused by the system", "demo: play"}},
  };

  ASSERT_TRUE(waitFor(log, {"demo: paused for the game"})) << zrtest::readFile(log);
  xdotool(server.display(), "windowfocus --sync " + window);
  xdotool(server.display(), "type --delay 50 Zed");
  xdotool(server.display(), "key --delay 50 Return");
  // What the log has said so far, in order: each step's lines must come after the step before's.
  std::vector<std::string> said = {"demo: event keyboardInputEntered", "demo: hello, Zed", "demo: play"};
  EXPECT_TRUE(waitFor(log, said)) << zrtest::readFile(log);
  for (const auto& step : steps) {
    for (const auto& [x, y] : step.clicks) click(x, y);
    said.insert(said.end(), step.then.begin(), step.then.end());
    EXPECT_TRUE(waitFor(log, said)) << step.then.back() << "\n" << zrtest::readFile(log);
  }
  // The focus goes to the root window and comes back.
  const std::string root = xdotool(server.display(), "search --maxdepth 0 \"\"");
  xdotool(server.display(), "windowfocus " + root);
  said.insert(said.end(), {"demo: paused by the system", "demo: event AppHibernateStart"});
  EXPECT_TRUE(waitFor(log, said)) << zrtest::readFile(log);
  xdotool(server.display(), "windowfocus --sync " + window);
  said.insert(said.end(), {"demo: event AppHibernateResume", "demo: play"});
  EXPECT_TRUE(waitFor(log, said)) << zrtest::readFile(log);
  // The second round's end brings up the week's leaderboard; its Done control closes it.
  said.insert(said.end(), {"demo: round 2 ends", "demo: paused for the game"});
  EXPECT_TRUE(waitFor(log, said)) << zrtest::readFile(log);
  click(288, 27);
  said.push_back("demo: play");
  EXPECT_TRUE(waitFor(log, said)) << zrtest::readFile(log);
  const int status = player.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zrtest::readFile(log);
  EXPECT_EQ(world.openedAddresses(), "https://example.org/zestrel\n");
}
