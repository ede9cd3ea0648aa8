#include <gtest/gtest.h>

#include <FreeImage.h>

#include <array>
#include <regex>

#include "PlayerRun.h"
#include "RunRecords.h"
#include "TestSupport.h"

using zrtest::TempDir;

namespace {

const char* kEngine = R"(
  function initEngine() print("init") end
  function loadProject(p) print("project " .. p:match("[^/]+$"))
    game = { attributes = { displaySize = { width = { _value = 200 }, height = { _value = 100 } } } }
    devices = { setScreenSize = function(self, w, h) print("screen " .. w .. "x" .. h) end }
  end
  function loadInitialScene() print("scene") end
  function play() print("play") end
  function systemInitiatedPause() print("pause") end
  local frames, time = 0, 0
  function update(dt) frames = frames + 1 time = time + dt end
  function touchDown(x, y, id, count) print(string.format("down %d %d %d %d", x, y, id, count)) end
  function touchUp(x, y, id, count) print(string.format("up %d %d", id, count)) end
  function raiseExternalEvent(name, values) print("event " .. name .. " " .. table.concat(values, ",")) end
  -- Each play resets the touches and tells the orientation.
  function touchCancel() end
  function mouseUp() end
  function deviceOrientationChanged(code, animated) print("orientation " .. code .. " " .. tostring(animated)) end
  function shutdownEngine() print(string.format("updates %d time %.2f", frames, time)) end
)";

}  // namespace

TEST(PlayerRun, PlaysAGameThroughItsFramesAndEvents) {
  TempDir bundle, home;
  bundle.write("Info.plist",
               "<plist><dict><key>CFBundleIdentifier</key><string>t.game</string>"
               "<key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationLandscapeRight</string>"
               "<string>UIInterfaceOrientationLandscapeLeft</string></array></dict></plist>");
  bundle.write("engine.lua", kEngine);
  bundle.write("game.gameproj", "");
  // The device turns as the game plays: upright and flat are no orientations of this landscape game, so only the
  // turn to the other landscape reaches its scripts.
  std::string events = bundle.write("events.txt",
                                    "102 touchdown 1 5 6\n102 touchdown 2 7 8\n103 touchup 1 5 6\n"
                                    "104 pause system\n104 event AppHibernateStart x y\n105 press Not  here\n106 play\n"
                                    "107 orientation 2\n107 orientation 4\n108 orientation 1\n");
  // A device as large as the game: the events' window pixels are the game's own units.
  PlayerResult run =
      runPlayer("--device 200x100@1 --frames 110 --fps 20 --events " + events + " " + bundle.str(), home.str());
  EXPECT_EQ(run.status, 0) << run.output;
  for (const char* line : {"init\n", "project game.gameproj\n", "scene\nscreen 200x100\nplay\n", "down 5 6 1 1\n",
                           "down 7 8 2 2\n", "up 1 1\n", "pause\nevent AppHibernateStart x,y\n",
                           "zrplayer: press: no control titled \"Not  here\" is shown\n",
                           "zrplayer: played 110 frames headless at 20 fps"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  // The 200 x 100 device is held in landscape (right, code 0): each play tells so; then the one turn it follows.
  EXPECT_TRUE(inOrder(run.output, {"\nplay\n", "orientation 0 false\n", "\nplay\n", "orientation 0 false\n",
                                   "orientation 1 true\n"}))
      << run.output;
  for (const char* unsupported : {"orientation 2", "orientation 4"})
    EXPECT_EQ(run.output.find(unsupported), std::string::npos) << unsupported << "\n" << run.output;
  // The first frame is played as the game starts, after the start-up screen's 100 frames (5.0 s at 20 fps), with
  // no time gone; then ten ticks of 1/20 s, of which the two after frame 104 found the game paused and the one after
  // the turn at frame 108 rebuilt the rotated view: eight updates, 0.4 s.
  EXPECT_NE(run.output.find("updates 8 time 0.40"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::is_directory(home.path() / "zestrel/t.game/Documents"));
}

TEST(PlayerRun, ABundleWithoutAGameProjectSaysSoAndStartsAllTheSame) {
  TempDir bundle, home;
  bundle.write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>t.game</string></dict></plist>");
  bundle.write("engine.lua", kEngine);
  PlayerResult run = runPlayer("--device 160x240@1 --frames 302 " + bundle.str(), home.str());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("the bundle has no game project (no \"gameproj\" resource)\nscene\nplay\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("\nproject "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("zrplayer: played 302 frames"), std::string::npos) << run.output;
}

TEST(PlayerRun, RefusesBadBundlesAndOptionsWithAClearMessage) {
  TempDir home, empty;
  PlayerResult run = runPlayer(empty.str(), home.str());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("zrplayer: the bundle has no readable Info.plist"), std::string::npos) << run.output;

  // A usage error is one line of the player's (the engine's start-up lines aside).
  run = runPlayer("--frames x " + empty.str(), home.str());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("\nzrplayer: --frames takes a whole number of frames, not \"x\" (zrplayer --help lists "
                            "the options)\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("usage"), std::string::npos) << run.output;

  run = runPlayer(std::string("--frames 1 --events /nonexistent ") + ZR_DEMO_BUNDLE, home.str());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("cannot read the events file /nonexistent"), std::string::npos) << run.output;
  // A folder opens as a file does, and cannot be read.
  run = runPlayer("--frames 1 --events " + empty.str() + " " + ZR_DEMO_BUNDLE, home.str());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("zrplayer: cannot read the events file " + empty.str() + "\n"), std::string::npos)
      << run.output;
}

TEST(PlayerRun, HelpAndVersionNeedNoBundle) {
  TempDir home;
  PlayerResult run = runPlayer("--help", home.str());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("usage: zrplayer"), std::string::npos) << run.output;
  for (const char* option : {"--headless", "--device", "--frames", "--fps", "--events", "--screenshot-frame",
                             "--version"})
    EXPECT_NE(run.output.find(std::string("\n  ") + option), std::string::npos) << option;

  run = runPlayer("--version", home.str());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::regex_search(run.output, std::regex("zrplayer [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << run.output;
}

TEST(PlayerRun, WithoutASoundCardTheGamePlaysSilentAfterOneLine) {
  // An ALSA set-up without any device stands for a machine without a sound card.
  TempDir home;
  const std::string noDevices = home.write("alsa.conf", "");
  PlayerResult run = runPlayer(std::string("--device 320x480@1 --frames 303 ") + ZR_DEMO_BUNDLE, home.str(),
                               "ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH=" + noDevices);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("No sound device could be opened: the game plays without sound.\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("zrplayer: played 303 frames"), std::string::npos) << run.output;
  for (const char* noise : {"ALSA lib", "AL lib"}) EXPECT_EQ(run.output.find(noise), std::string::npos) << run.output;
}

TEST(PlayerRun, PlaysTheDemo) {
  TempDir home;
  PlayerResult run = runPlayer(
      std::string("--device 320x480@1 --frames 430 --events ") + ZR_DEMO_BUNDLE + "/demo.events " + ZR_DEMO_BUNDLE,
      home.str());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("SUCCESS load engine from"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Lua Error"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("demo: touch 1 down at 160,240 (1 held)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("demo: touch 1 plays the sound beep\n"), std::string::npos) << run.output;
  // The sound device is closed on the way out: the sound library has nothing to complain about.
  EXPECT_EQ(run.output.find("AL lib: (EE)"), std::string::npos) << run.output;
}

TEST(PlayerRun, TheDemoCountsLaunchesAcrossRestarts) {
  TempDir home;
  for (const char* line : {"demo: launch 1\n", "demo: launch 2\n"}) {
    PlayerResult run = runPlayer(std::string("--device 320x480@1 --frames 305 ") + ZR_DEMO_BUNDLE, home.str());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  }
}

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<std::array<int, 3>> pixels;  // RGB, bottom row first
};

Image readPNG(const std::string& path) {
  Image image;
  FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT);
  if (!bitmap) return image;
  FIBITMAP* rgb = FreeImage_ConvertTo24Bits(bitmap);
  image.width = static_cast<int>(FreeImage_GetWidth(rgb));
  image.height = static_cast<int>(FreeImage_GetHeight(rgb));
  for (int y = 0; y < image.height; ++y) {
    const BYTE* row = FreeImage_GetScanLine(rgb, y);
    for (int x = 0; x < image.width; ++x, row += 3)
      image.pixels.push_back({row[FI_RGBA_RED], row[FI_RGBA_GREEN], row[FI_RGBA_BLUE]});
  }
  FreeImage_Unload(rgb);
  FreeImage_Unload(bitmap);
  return image;
}

}  // namespace

TEST(PlayerRun, TheScreenshotShowsTheDemosClearColourOfTheChosenFrame) {
  TempDir home, out;
  // The demo logs its clear colour's red every 30 updates. Its first update comes with the game's first frame, as
  // the game starts after the start-up screen's 300 frames: update 30 draws frame 329 (0.48 s), update 60 frame 359.
  for (const char* frameOption : {"--screenshot-frame 329 ", ""}) {
    std::string shot = (out.path() / "frame.png").string();
    std::filesystem::remove(shot);
    PlayerResult run = runPlayer(
        std::string("--device 320x480@1 --frames 359 --events " ZR_PLAYER_FIXTURES "/name.events --screenshot ") + shot +
            " " + frameOption + ZR_DEMO_BUNDLE,
        home.str());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string when = *frameOption ? "0.48" : "0.98";
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.output, found, std::regex("demo: at " + when + " s .* red ([0-9.]+)")))
        << run.output;
    const double red = std::stod(found[1].str());
    const std::string frame = *frameOption ? "329" : "359";
    EXPECT_NE(run.output.find("zrplayer: played 359 frames headless at 60 fps into an off-screen 320x480 OpenGL ES 2.0 "
                              "framebuffer; frame " + frame + " was written to " + shot),
              std::string::npos)
        << run.output;

    Image image = readPNG(shot);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 480);
    // The clear node covers the frame: red follows the swing, green 0.2, blue 0.3 (sampled away from the banner
    // along the bottom and the Post button at the top right).
    for (const auto& pixel : {image.pixels[100 * 320 + 10], image.pixels[image.pixels.size() / 2],
                              image.pixels[380 * 320 + 10]}) {
      EXPECT_NEAR(pixel[0], red * 255, 3) << frame;
      EXPECT_NEAR(pixel[1], 0.2 * 255, 2) << frame;
      EXPECT_NEAR(pixel[2], 0.3 * 255, 2) << frame;
    }
  }
}

TEST(PlayerRun, ScreenshotProblemsAreReported) {
  TempDir home;
  PlayerResult run = runPlayer(std::string("--screenshot-frame 0 --screenshot x.png ") + ZR_DEMO_BUNDLE, home.str());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("zrplayer: --screenshot-frame takes a frame number"), std::string::npos) << run.output;

  run = runPlayer(std::string("--device 160x240@1 --frames 2 --screenshot /nonexistent/dir/x.png ") + ZR_DEMO_BUNDLE, home.str());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("zrplayer: cannot write /nonexistent/dir/x.png"), std::string::npos) << run.output;

  run = runPlayer(std::string("--device 160x240@1 --frames 2 ") + ZR_DEMO_BUNDLE, home.str());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("framebuffer; no frame was saved (--screenshot FILE saves one)"), std::string::npos)
      << run.output;
}

TEST(PlayerRun, ADisplayThatCannotBeOpenedLeavesThePlayerDrawingOffScreen) {
  TempDir home;
  setenv("DISPLAY", ":zrplayer-test-no-such-display", 1);
  PlayerResult run = runPlayer(std::string("--frames 2 ") + ZR_DEMO_BUNDLE, home.str());
  unsetenv("DISPLAY");
  EXPECT_EQ(run.status, 0) << run.output;
  // The default device, a phone of 320x480 points at scale 2.
  EXPECT_NE(run.output.find("played 2 frames headless at 60 fps into an off-screen 640x960"), std::string::npos)
      << run.output;
}
