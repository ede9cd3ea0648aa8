// The controller's overlay in the game view: drawn at every tick after the game's frame, over the game's last
// frame while the game is paused and over black before its first one, and handed every touch before the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "ZROverlay.h"

namespace {

using zrtest::ShellHarness;
using zrtest::ShellOptions;
using Lines = std::vector<std::string>;
using Rgb = std::vector<int>;

// Each frame clears the game to a colour of its own: red, then green on the next, and so on.
const char* kAlternatingClears = R"(
  function initEngine()
    local SG = scenegraph
    scene = SG.scene.new(nil, nil)
    local space = scene:createSpace(SG.ortho2DSpace)
    space.width:setValue(320, true)
    space.height:setValue(480, true)
    space.far:setValue(1, true)
    colour = space:createNode(SG.colorNode)
    colour.b:setValue(0) colour.a:setValue(1)
    space:createNode(SG.clearNode).color:setValue(colour.output)
    frames = 0
  end
  function update(dt)
    rec(string.format("update %.3f", dt))
    frames = frames + 1
    colour.r:setValue(frames % 2, true) colour.g:setValue(1 - frames % 2, true)
    scene:render()
  end)";

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlack{0, 0, 0};

// The colour at a point (in points, from the top) of the 320 × 480 @2 surface.
Rgb pixelAt(ShellHarness& shell, int x, int y) {
  shell.view().surface().makeCurrent();
  const std::vector<uint8_t> pixels = shell.view().surface().readPixels();  // bottom row first
  const size_t index = (static_cast<size_t>(960 - 1 - 2 * y) * 640 + static_cast<size_t>(2 * x)) * 4;
  return {pixels[index], pixels[index + 1], pixels[index + 2]};
}

// Half of `colour`, as black at half opacity leaves it (within a step of rounding).
Rgb halved(const Rgb& colour) { return {colour[0] / 2, colour[1] / 2, colour[2] / 2}; }

void expectNear(const Rgb& actual, const Rgb& expected, const std::string& what) {
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1) << what;
}

// A translucent black square at (20, 20), 40 points wide, in the overlay's root layer.
zroverlay::ViewPtr shade(ShellHarness& shell) {
  auto view = std::make_shared<zroverlay::View>(zroverlay::Rect{20, 20, 40, 40});
  view->setBackgroundColor(zroverlay::Color::black(0.5f));
  shell.controller().overlay().root().addChild(view);
  return view;
}

TEST(OverlayOverGame, IsDrawnAfterEachFrameAndOverTheLastOneWhileTheGameIsPaused) {
  ShellHarness shell(ShellOptions{.script = kAlternatingClears});
  shell.launch();  // the first frame: red
  auto square = shade(shell);
  shell.ticks(1);  // green, shaded by the square
  expectNear(pixelAt(shell, 30, 30), halved(kGreen), "over a played frame");
  expectNear(pixelAt(shell, 100, 100), kGreen, "beside the square");

  shell.controller().pauseInitiatedBySystem(false);
  shell.log();
  shell.ticks(3);
  // No update, and the square shades the same last frame every tick rather than darkening it further.
  EXPECT_EQ(shell.log({"update"}), Lines{});
  expectNear(pixelAt(shell, 30, 30), halved(kGreen), "over the paused frame");
  expectNear(pixelAt(shell, 100, 100), kGreen, "beside the square, paused");
  square->removeFromParent();
  shell.ticks(1);
  expectNear(pixelAt(shell, 30, 30), kGreen, "the square gone while paused");
  shell.controller().play();
  shell.ticks(1);
  expectNear(pixelAt(shell, 30, 30), kRed, "playing again, the third frame");
}

// The off-screen framebuffer still holds a frame over which nothing was drawn: the first paused tick keeps it.
TEST(OverlayOverGame, AScreenShownAfterThePauseCoversTheLastFrame) {
  ShellHarness shell(ShellOptions{.script = kAlternatingClears});
  shell.launch();
  shell.ticks(2);  // red, green, red
  shell.controller().pauseInitiatedBySystem(false);
  auto screen = std::make_shared<zroverlay::View>();
  screen->setBackgroundColor(zroverlay::Color::black(0.5f));
  shell.controller().overlay().present(screen);
  shell.ticks(2);
  expectNear(pixelAt(shell, 100, 100), halved(kRed), "under the screen");
  shell.controller().overlay().dismiss(screen);
  shell.ticks(1);
  expectNear(pixelAt(shell, 100, 100), kRed, "the screen dismissed");
}

TEST(OverlayOverGame, BeforeTheFirstFrameTheOverlayIsDrawnOverBlack) {
  ShellHarness shell(ShellOptions{.script = kAlternatingClears});
  shell.controller().viewDidAppear();
  auto screen = std::make_shared<zroverlay::View>();
  screen->setBackgroundColor(zroverlay::Color::white(0.5f));
  shell.controller().overlay().present(screen);
  shell.ticks(2);  // the first builds the view's framebuffer
  expectNear(pixelAt(shell, 100, 100), {128, 128, 128}, "a screen before the game");
  EXPECT_EQ(shell.log({"update"}), Lines{});
}

// Which touches the game still sees with views of the overlay up, at 2 pixels a point.
TEST(OverlayOverGame, TouchesReachTheOverlayFirst) {
  ShellHarness shell;
  shell.launch();
  int taps = 0;
  auto button = std::make_shared<zroverlay::Button>(zroverlay::Rect{0, 0, 100, 50}, "Go", [&] { ++taps; });
  shell.controller().overlay().root().addChild(button);
  shell.log();

  // On the button: the overlay's; beside it: the game's.
  shell.view().touchesBegan({{1, 100, 50}, {2, 400, 400}});
  shell.view().touchesEnded({{1, 110, 60}, {2, 400, 400}});
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(shell.log({"touchDown", "touchUp"}), (Lines{"touchDown 200 200 1 1", "touchUp 200 200 1 0"}));

  // A modal screen takes every touch that begins while it is up, even where the game would have had it; a touch
  // that began before it keeps going to the game, which sees its end.
  shell.view().touchesBegan({{3, 400, 400}});
  auto screen = std::make_shared<zroverlay::View>();
  shell.controller().overlay().present(screen);
  shell.view().touchesBegan({{4, 500, 500}, {5, 100, 50}});
  shell.view().touchesMoved({{4, 510, 510}});
  shell.view().touchesEnded({{3, 420, 420}, {4, 510, 510}, {5, 100, 50}});
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(shell.log({"touchDown", "touchMoved", "touchUp"}), (Lines{"touchDown 200 200 1 1", "touchUp 210 210 1 0"}));

  // The screen's own controls work while the game is paused, which takes no touches itself.
  shell.controller().pauseInitiatedBySystem(false);
  int closes = 0;
  screen->addChild(std::make_shared<zroverlay::Button>(zroverlay::Rect{100, 200, 120, 40}, "Close", [&] {
    ++closes;
    shell.controller().overlay().dismiss(screen);
  }));
  shell.view().touchesBegan({{6, 300, 440}});
  shell.view().touchesEnded({{6, 300, 440}});
  EXPECT_EQ(closes, 1);
  shell.controller().play();
  shell.log();
  shell.view().touchesBegan({{7, 300, 440}});
  shell.view().touchesCancelled({{7, 300, 440}});
  EXPECT_EQ(shell.log({"touchDown", "touchUp"}), (Lines{"touchDown 150 220 1 1", "touchUp 150 220 1 0"}));
}

}  // namespace
