// Fitting the game's display size into the surface, mapping surface pixels back into the game, and the eleven
// touch slots.
#include <gtest/gtest.h>

#include <climits>

#include "EAGLGameView.h"
#include "ZRTouchSlots.h"
#include "ZRViewportFit.h"

namespace {

using zrshell::fitViewport;

TEST(ViewportFit, FitsCropsStretchesOrLeavesTheWholeSurface) {
  struct Case {
    int W, H, gw, gh;
    bool crop, keep;
    double x, y, w, h;
    double gameW, gameH;
  } cases[] = {
      // The game is turned to the surface's shape, then fitted along the width: single-precision ratios give 960
      // where double ones would give 959.
      {640, 1136, 480, 320, false, true, 0, 88, 640, 960, 320, 480},
      {640, 1136, 480, 320, true, true, -58, 0, 757, 1136, 320, 480},  // cropped: past the surface on both sides
      {640, 1136, 480, 320, false, false, 0, 0, 640, 1136, 320, 480},  // stretched
      {1136, 640, 480, 320, false, true, 88, 0, 960, 640, 480, 320},   // already landscape: no turn
      {640, 960, 320, 480, false, true, 0, 0, 640, 960, 320, 480},     // the same shape fills the surface
      {640, 1136, 0, 320, false, true, 0, 0, 640, 1136, 0, 0},         // no display size
      {640, 1136, -480, 320, false, true, 0, 0, 640, 1136, 0, 0},      // below zero: none
      {640, 0, 480, 320, false, true, 0, 0, 640, 0, 480, 320},         // a minimised window is not fitted
      {0, 0, 480, 320, true, true, 0, 0, 0, 0, 320, 480},
  };
  for (const auto& c : cases) {
    const auto fit = fitViewport(c.W, c.H, c.gw, c.gh, c.crop, c.keep);
    const std::string what = std::to_string(c.W) + "x" + std::to_string(c.H) + " game " + std::to_string(c.gw) +
                             "x" + std::to_string(c.gh) + (c.crop ? " crop" : "") + (c.keep ? "" : " stretch");
    EXPECT_EQ(fit.viewport.x, c.x) << what;
    EXPECT_EQ(fit.viewport.y, c.y) << what;
    EXPECT_EQ(fit.viewport.width, c.w) << what;
    EXPECT_EQ(fit.viewport.height, c.h) << what;
    EXPECT_EQ(fit.actualGameSize.width, c.gameW) << what;
    EXPECT_EQ(fit.actualGameSize.height, c.gameH) << what;
  }
}

TEST(ViewportFit, TheBarsAreWhatTheViewportLeaves) {
  using Rects = std::vector<std::vector<double>>;
  auto bars = [](int W, int H, int gw, int gh, bool crop, bool keep) {
    Rects rects;
    for (const auto& r : zrshell::barsOutside(fitViewport(W, H, gw, gh, crop, keep).viewport, W, H))
      rects.push_back({r.x, r.y, r.width, r.height});
    return rects;
  };
  EXPECT_EQ(bars(640, 1136, 480, 320, false, true), (Rects{{0, 0, 640, 88}, {0, 1048, 640, 88}}));
  EXPECT_EQ(bars(1136, 640, 320, 320, false, true), (Rects{{0, 0, 248, 640}, {888, 0, 248, 640}}));
  EXPECT_EQ(bars(641, 960, 320, 480, false, true), (Rects{{640, 0, 1, 960}}));  // the odd pixel: one bar
  for (const auto& covered : {bars(640, 1136, 480, 320, true, true), bars(640, 1136, 480, 320, false, false),
                              bars(640, 960, 320, 480, false, true), bars(640, 1136, 0, 0, false, true),
                              bars(0, 0, 480, 320, false, true)})
    EXPECT_EQ(covered, Rects{});
}

TEST(ViewportFit, ExtremeShapesStayWithinInt) {
  for (const auto& [gw, gh] : {std::pair{1, INT_MAX}, std::pair{INT_MAX, 1}}) {
    for (bool crop : {false, true}) {
      const auto fit = fitViewport(4096, 3000, gw, gh, crop, true);
      EXPECT_GE(fit.viewport.width, 0);
      EXPECT_GE(fit.viewport.height, 0);
      EXPECT_LE(fit.viewport.width, INT_MAX);
      EXPECT_LE(fit.viewport.height, INT_MAX);
      EXPECT_GE(fit.viewport.x, INT_MIN);
      EXPECT_GE(fit.viewport.y, INT_MIN);
    }
  }
}

TEST(ViewportFit, SurfacePixelsMapIntoTheGame) {
  const auto fit = fitViewport(640, 1136, 480, 320, false, true);
  // The point (160, 44) of a scale-2 screen is pixel (320, 88): the top edge of the game, below the bar.
  auto p = zrshell::convertSurfacePoint(fit, 320, 88);
  EXPECT_DOUBLE_EQ(p.x, 160);
  EXPECT_DOUBLE_EQ(p.y, 0);
  p = zrshell::convertSurfacePoint(fit, 640, 88 + 960);
  EXPECT_DOUBLE_EQ(p.x, 320);
  EXPECT_DOUBLE_EQ(p.y, 480);
  p = zrshell::convertSurfacePoint(fit, 0, 0);  // in the top bar: above the game
  EXPECT_DOUBLE_EQ(p.y, -44);

  const auto stretched = fitViewport(640, 1136, 480, 320, false, false);  // each axis on its own
  p = zrshell::convertSurfacePoint(stretched, 320, 568);
  EXPECT_DOUBLE_EQ(p.x, 160);
  EXPECT_DOUBLE_EQ(p.y, 240);

  for (const auto& none : {fitViewport(640, 1136, 0, 0, false, true), fitViewport(0, 0, 480, 320, false, true)}) {
    p = zrshell::convertSurfacePoint(none, 100, 100);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
  }
}

TEST(TouchSlots, FingersTakeTheFirstFreeSlotAndATwelfthIsNeverReported) {
  zrshell::TouchSlots slots;
  EXPECT_EQ(slots.began(100), 1);
  EXPECT_EQ(slots.began(200), 2);
  EXPECT_EQ(slots.ended(100), 1);
  EXPECT_EQ(slots.began(300), 1);  // the freed slot again
  EXPECT_EQ(slots.count(), 2);
  EXPECT_EQ(slots.find(200), 2);
  for (int key = 1; key <= 9; ++key) EXPECT_EQ(slots.began(key), key + 2);
  EXPECT_EQ(slots.began(99), 0);  // a twelfth finger
  EXPECT_EQ(slots.find(99), 0);
  EXPECT_EQ(slots.ended(99), 0);
  EXPECT_EQ(slots.began(300), 0);  // a held finger keeps its slot
  EXPECT_EQ(slots.count(), 11);
  slots.clear();
  EXPECT_EQ(slots.count(), 0);
}

TEST(Orientation, UIKitNumbersMapToTheEnginesCodes) {
  const unsigned expected[] = {6, 2, 3, 0, 1, 4, 5, 0};
  for (int orientation = 0; orientation <= 7; ++orientation)
    EXPECT_EQ(zrshell::UItoZRDeviceOrientation(orientation), expected[orientation]) << orientation;
  EXPECT_EQ(zrshell::UItoZRDeviceOrientation(-1), 0u);
  for (unsigned code = 0; code <= 6; ++code)
    EXPECT_EQ(zrshell::UItoZRDeviceOrientation(zrshell::ZRtoUIDeviceOrientation(code)), code) << code;
  EXPECT_EQ(zrshell::ZRtoUIDeviceOrientation(7), 0);
}

}  // namespace
