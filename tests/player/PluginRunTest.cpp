// The plug-ins' screens in headless runs driven by an events file: a name typed and edited into the text-entry
// screen reaches the game when return is pressed (the screen shown over the paused game in the frame saved), and
// the in-app browser screen holds the game until its "Back to game" control is pressed.
#include <gtest/gtest.h>

#include "GoldenPNG.h"
#include "PlayerRun.h"
#include "RunRecords.h"
#include "TestSupport.h"

using zrtest::TempDir;

namespace {

const char* kEngine = R"(
  function initEngine() end
  function loadProject(p)
    game = { attributes = { displaySize = { width = { _value = 200 }, height = { _value = 300 } } } }
  end
  local frames = 0
  function update(dt)
    frames = frames + 1
    if frames == 3 then
      callbacks.callExternalFunction("KeyboardInput", "Your name?", "Bob", 0)
      print("asked")
    elseif frames == 6 then
      callbacks.callExternalFunction("openURL", "not an address", false)
      print("opened")
    end
  end
  function play() print("play") end
  function behaviorInitiatedPause() print("paused for a screen") end
  function systemInitiatedPause() print("paused by the system") end
  function raiseExternalEvent(name, values) print("event " .. name .. " [" .. values[1] .. "]") end
)";

TEST(PluginRun, TypedTextAndPressedControlsReachTheGameThroughThePluginsScreens) {
  TempDir bundle, home, out;
  bundle.write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>t.typing</string></dict></plist>");
  bundle.write("engine.lua", kEngine);
  bundle.write("game.gameproj", "");
  const std::string events = bundle.write("events.txt",
                                          "308 text  Jx\n308 key backspace\n308 text r\n309 key left\n309 key right\n"
                                          "311 key return\n311 key return\n330 press Back to game\n");
  const std::string shot = (out.path() / "typing.png").string();
  PlayerResult run = runPlayer("--headless --device 200x300@1 --frames 340 --screenshot-frame 310 --screenshot " + shot +
                                   " --events " + events + " " + bundle.str(),
                               home.str());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(inOrder(run.output, {"paused for a screen", "asked", "event keyboardInputEntered [Bob Jr]", "play",
                                   "paused by the system", "opened", "play"}))
      << run.output;
  // The second return found no text box: the screen was gone.
  EXPECT_NE(run.output.find("zrplayer: key: no text box is taking the typing"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("event keyboardInputCancelled"), std::string::npos) << run.output;
  const std::string golden = std::string(ZR_PLAYER_GOLDEN_DIR) + "/text_entry_over_game.png";
  EXPECT_EQ(zrtest::compareWithGoldenPNG(zrtest::readPNG(shot), golden, 3), "");
}

}  // namespace
