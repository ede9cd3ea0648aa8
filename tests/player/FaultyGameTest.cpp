// Games that go wrong everywhere: the player plays on, logs every error and never crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "PlayerRun.h"
#include "TestSupport.h"

using zrtest::TempDir;

namespace {

// Every script function an entry point of the player reaches raises an error naming itself.
const char* kFailingEngine = R"(
  local function fail(name) return function() error("boom in " .. name) end end
  for _, name in ipairs({"initEngine", "loadProject", "loadInitialScene", "play", "update", "touchDown",
      "touchMoved", "touchUp", "touchCancel", "mouseUp", "accelerated", "systemInitiatedPause",
      "behaviorInitiatedPause", "deviceOrientationChanged", "raiseExternalEvent"}) do
    _G[name] = fail(name)
  end
  devices = { setScreenSize = fail("setScreenSize") }
)";

// Events from frame 301 to 305 give each event entry point of kFailingEngine a call: touches, a
// cancel, an acceleration, both pauses each followed by play, an orientation and an external event
// with two values.
const char* kEveryEvent =
    "301 touchdown 1 5 6\n301 touchmove 1 6 7\n302 touchup 1 6 7\n302 touchdown 2 5 6\n302 touchcancel\n303 accel 0 1 0\n"
    "303 pause system\n304 play\n304 pause behavior\n305 play\n305 orientation 2\n305 event Foo a b\n";

// The run must exit 0, reach frame 308 and print one boom line for each of the sixteen names,
// setScreenSize included, which the engine puts in a devices table rather than in _G.
TEST(FaultyGame, EveryFailingEntryPointIsLoggedAndPlayGoesOn) {
  TempDir bundle, home;
  bundle.write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>t.errors</string></dict></plist>");
  bundle.write("engine.lua", kFailingEngine);
  bundle.write("game.gameproj", "");
  std::string events = bundle.write("events.txt", kEveryEvent);
  // home becomes the XDG data, cache and config folders, so the run writes nothing into the user's
  // own folders.
  PlayerResult run = runPlayer("--device 160x240@1 --frames 308 --events " + events + " " + bundle.str(), home.str());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("zrplayer: played 308 frames"), std::string::npos) << run.output;
  for (const char* name : {"initEngine", "loadProject", "loadInitialScene", "setScreenSize", "play", "update",
                           "touchDown", "touchMoved", "touchUp", "touchCancel", "mouseUp", "accelerated",
                           "systemInitiatedPause", "behaviorInitiatedPause", "deviceOrientationChanged",
                           "raiseExternalEvent"}) {
    EXPECT_NE(run.output.find(std::string("boom in ") + name), std::string::npos) << name << "\n" << run.output;
  }
}

// The engine script fails to compile, so none of its functions exist; the player must report the
// load failure with the compiler's message and still play all 303 frames.
TEST(FaultyGame, AnEngineScriptThatDoesNotCompileIsReported) {
  TempDir bundle, home;
  bundle.write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>t.broken</string></dict></plist>");
  bundle.write("engine.lua", "function initEngine( end");
  bundle.write("game.gameproj", "");
  PlayerResult run = runPlayer("--device 160x240@1 --frames 303 " + bundle.str(), home.str());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Failed to load "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("expected near 'end'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("zrplayer: played 303 frames"), std::string::npos) << run.output;
}

// A copy of the demo with one file spoilt: the game says what it could not read and plays its frames.
TEST(FaultyGame, TheDemoWithASpoiltFileSaysSoAndPlaysOn) {
  const struct {
    const char* file;
    std::string content;
    std::vector<const char*> lines;  // the engine's own line, then the game's
  } cases[] = {
      {"demo.gameproj", std::string(300, '\x5a'), {"ZRCrypto : cannot decipher", "cannot read the game project"}},
      {"images/hero.png", std::string("\x89PNG\r\n\x1a\n") + std::string(200, '\x17'),
       {"ZRTextureAsset : cannot load the image ", "demo: cannot read the image hero (hero.png), its sprites are drawn plain"}},
  };
  // Each case copies the whole demo into a fresh folder and overwrites one file, so the shared
  // bundle stays as it was and no case sees another's spoilt file.
  for (const auto& spoilt : cases) {
    TempDir copy, home;
    std::filesystem::copy(ZR_DEMO_BUNDLE, copy.path(), std::filesystem::copy_options::recursive);
    copy.write(spoilt.file, spoilt.content);
    // The screenshot is written inside the copy; only the log lines and the frame count are
    // checked, not the picture.
    PlayerResult run = runPlayer("--device 320x480@1 --frames 305 --screenshot " + (copy.path() / "shot.png").string() + " " + copy.str(),
                                 home.str());
    EXPECT_EQ(run.status, 0) << spoilt.file << "\n" << run.output;
    // Both lines must appear, the engine's and the game's, each found anywhere in the output.
    for (const char* line : spoilt.lines)
      EXPECT_NE(run.output.find(line), std::string::npos) << spoilt.file << ": " << line << "\n" << run.output;
    EXPECT_NE(run.output.find("zrplayer: played 305 frames"), std::string::npos) << spoilt.file << "\n" << run.output;
  }
}

}  // namespace
