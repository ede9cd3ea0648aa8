// Touches, presses, the modal stack and alerts: what the overlay takes from the game and whom it tells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZROverlay.h"

namespace zroverlay {
namespace {

class OverlayInputTest : public ::testing::Test {
 protected:
  void SetUp() override { overlay.setViewport(320, 480, 1.0f); }

  std::shared_ptr<Button> button(View& parent, const Rect& frame, const std::string& title, int* taps) {
    auto made = std::make_shared<Button>(frame, title, [taps] { ++*taps; });
    parent.addChild(made);
    return made;
  }

  ViewPtr screen() { return std::make_shared<View>(); }

  Overlay overlay;
};

TEST_F(OverlayInputTest, ATapOnAButtonRunsItsActionAndKeepsTheTouchFromTheGame) {
  int taps = 0;
  auto ok = button(overlay.root(), {10, 10, 100, 40}, "OK", &taps);
  EXPECT_TRUE(overlay.touchBegan(1, {50, 30}));
  EXPECT_TRUE(ok->highlighted());
  EXPECT_TRUE(overlay.touchMoved(1, {60, 30}));
  EXPECT_EQ(taps, 0);
  EXPECT_TRUE(overlay.touchEnded(1, {60, 30}));
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(ok->highlighted());
  // Touches beside the button, with no screen up, belong to the game.
  EXPECT_FALSE(overlay.touchBegan(2, {200, 300}));
  EXPECT_FALSE(overlay.touchMoved(2, {50, 30}));
  EXPECT_FALSE(overlay.touchEnded(2, {50, 30}));
  EXPECT_EQ(taps, 1);
}

TEST_F(OverlayInputTest, ATouchThatLeavesTheButtonOrIsCancelledDoesNotPressIt) {
  int taps = 0;
  auto ok = button(overlay.root(), {10, 10, 100, 40}, "OK", &taps);
  overlay.touchBegan(1, {50, 30});
  overlay.touchMoved(1, {200, 200});
  EXPECT_FALSE(ok->highlighted());
  EXPECT_TRUE(overlay.touchEnded(1, {200, 200}));
  overlay.touchBegan(2, {50, 30});
  EXPECT_TRUE(overlay.touchCancelled(2));
  overlay.touchBegan(3, {50, 30});
  overlay.cancelTouches();
  EXPECT_FALSE(overlay.touchEnded(3, {50, 30}));  // cancelled touches are forgotten
  ok->setEnabled(false);
  overlay.touchBegan(4, {50, 30});
  overlay.touchEnded(4, {50, 30});
  EXPECT_EQ(taps, 0);
}

TEST_F(OverlayInputTest, HiddenTransparentAndTurnedViewsAreHitWhereTheyAreDrawn) {
  int taps = 0;
  auto hidden = button(overlay.root(), {0, 0, 100, 100}, "hidden", &taps);
  hidden->setHidden(true);
  auto clear = button(overlay.root(), {0, 100, 100, 100}, "clear", &taps);
  clear->setOpacity(0.0f);
  EXPECT_FALSE(overlay.touchBegan(1, {50, 50}));
  EXPECT_FALSE(overlay.touchBegan(2, {50, 150}));
  // A 200 × 20 bar turned a quarter turn stands 20 wide and 200 tall about its centre (200, 250).
  auto bar = button(overlay.root(), {100, 240, 200, 20}, "bar", &taps);
  bar->setRotation(1.5707964f);
  EXPECT_FALSE(overlay.touchBegan(3, {120, 250}));
  EXPECT_TRUE(overlay.touchBegan(4, {205, 170}));
  EXPECT_TRUE(overlay.touchEnded(4, {195, 340}));
  EXPECT_EQ(taps, 1);
}

TEST_F(OverlayInputTest, TheTopScreenTakesEveryTouchAndOnlyItsControlsAct) {
  int gameButtonTaps = 0, lowerTaps = 0, topTaps = 0;
  button(overlay.root(), {0, 0, 320, 480}, "Under", &gameButtonTaps);
  auto lower = screen();
  button(*lower, {0, 0, 320, 100}, "Close", &lowerTaps);
  auto top = screen();
  button(*top, {0, 400, 320, 80}, "Close", &topTaps);
  overlay.present(lower);
  overlay.present(top);
  EXPECT_EQ(overlay.screens(), (std::vector<ViewPtr>{lower, top}));
  EXPECT_EQ(top->frame(), (Rect{0, 0, 320, 480}));  // screens fill the overlay

  // Touches on the top screen's empty parts are taken from the game, and reach no lower control.
  EXPECT_TRUE(overlay.touchBegan(1, {10, 10}));
  EXPECT_TRUE(overlay.touchEnded(1, {10, 10}));
  EXPECT_TRUE(overlay.pressControl("Close"));
  EXPECT_EQ(gameButtonTaps + lowerTaps, 0);
  EXPECT_EQ(topTaps, 1);
  EXPECT_FALSE(overlay.pressControl("Under"));

  overlay.dismiss(top);
  EXPECT_TRUE(overlay.touchBegan(2, {10, 10}));
  EXPECT_TRUE(overlay.touchEnded(2, {10, 10}));
  EXPECT_EQ(lowerTaps, 1);
  overlay.dismiss(lower);
  EXPECT_TRUE(overlay.pressControl("Under"));
  EXPECT_EQ(gameButtonTaps, 1);
}

TEST_F(OverlayInputTest, ATouchKeepsTheRouteItBeganWith) {
  int taps = 0;
  // Begun on the game before a screen came: its end is the game's.
  EXPECT_FALSE(overlay.touchBegan(1, {10, 10}));
  auto sheet = screen();
  auto close = button(*sheet, {0, 0, 320, 100}, "Close", &taps);
  overlay.present(sheet);
  EXPECT_FALSE(overlay.touchMoved(1, {12, 12}));
  EXPECT_FALSE(overlay.touchEnded(1, {12, 12}));
  // Begun on the screen's button, which goes before the touch ends: the button is told and does not act, and
  // the touch stays away from the game.
  EXPECT_TRUE(overlay.touchBegan(2, {10, 10}));
  EXPECT_TRUE(close->highlighted());
  overlay.dismiss(sheet);
  EXPECT_FALSE(close->highlighted());
  EXPECT_TRUE(overlay.touchEnded(2, {10, 10}));
  EXPECT_EQ(taps, 0);
}

TEST_F(OverlayInputTest, PresentAndDismissReportAtTheNextAdvanceOrWhenTheirSlideEnds) {
  std::vector<std::string> heard;
  auto sheet = screen();
  overlay.present(sheet, false, [&] { heard.push_back("presented"); });
  EXPECT_TRUE(heard.empty());
  overlay.advance(0.0);
  EXPECT_EQ(heard, std::vector<std::string>{"presented"});

  auto slid = screen();
  overlay.present(slid, true, [&] { heard.push_back("slid in"); });
  EXPECT_EQ(slid->frame().y, 480.0f);  // from below the bottom edge
  overlay.advance(0.1);
  EXPECT_GT(slid->frame().y, 0.0f);
  EXPECT_LT(slid->frame().y, 480.0f);
  overlay.advance(0.1);
  EXPECT_EQ(slid->frame().y, 0.0f);
  EXPECT_EQ(heard.back(), "slid in");

  overlay.dismiss(slid, true, [&] { heard.push_back("slid out"); });
  EXPECT_EQ(overlay.screens(), std::vector<ViewPtr>{sheet});  // leaving: no longer a screen that takes touches
  overlay.advance(0.1);
  EXPECT_NE(heard.back(), "slid out");
  overlay.advance(0.1);
  EXPECT_EQ(heard.back(), "slid out");

  overlay.dismiss(sheet, false, [&] { heard.push_back("dismissed"); });
  EXPECT_TRUE(overlay.screens().empty());
  overlay.advance(0.0);
  EXPECT_EQ(heard.back(), "dismissed");
  overlay.dismiss(sheet, false, [&] { heard.push_back("twice"); });  // not shown: nothing
  overlay.advance(0.0);
  EXPECT_EQ(heard.back(), "dismissed");
}

TEST_F(OverlayInputTest, AnAlertAnswersItsButtonOnlyWhenUsedAndStaysAboveLaterScreens) {
  std::vector<std::pair<int, std::string>> answers;
  auto alert = overlay.showAlert("Score report failed", "The network is down.", {"Cancel", "Retry"},
                                 [&](int index, const std::string& title) { answers.emplace_back(index, title); });
  // Showing returns at once; frames go on with the alert up and unanswered.
  for (int frame = 0; frame < 30; ++frame) overlay.advance(1.0 / 60.0);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(alert->opacity(), 1.0f);

  int sheetTaps = 0;
  auto sheet = screen();
  button(*sheet, {0, 0, 320, 480}, "Retry", &sheetTaps);
  overlay.present(sheet);
  EXPECT_EQ(overlay.screens(), (std::vector<ViewPtr>{sheet, alert}));

  EXPECT_FALSE(overlay.pressControl("Later"));
  EXPECT_TRUE(overlay.pressControl("Retry"));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], (std::pair<int, std::string>{1, "Retry"}));
  EXPECT_EQ(sheetTaps, 0);
  EXPECT_EQ(overlay.screens(), std::vector<ViewPtr>{sheet});
}

TEST_F(OverlayInputTest, AnAlertButtonAnswersATap) {
  std::vector<int> answers;
  auto alert = overlay.showAlert("Game Center", "", {"Cancel"}, [&](int index, const std::string&) {
    answers.push_back(index);
  });
  overlay.advance(1.0);
  // The one button spans the panel's bottom; find where it is drawn.
  ASSERT_EQ(alert->children().size(), 1u);
  const View& panel = *alert->children()[0];
  const View& cancel = *panel.children().back();
  Point center{panel.frame().x + cancel.frame().center().x, panel.frame().y + cancel.frame().center().y};
  EXPECT_TRUE(overlay.touchBegan(1, {5, 5}));  // on the dimmed screen: taken, nothing happens
  EXPECT_TRUE(overlay.touchEnded(1, {5, 5}));
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(overlay.touchBegan(2, center));
  EXPECT_TRUE(overlay.touchEnded(2, center));
  EXPECT_EQ(answers, std::vector<int>{0});
  EXPECT_TRUE(overlay.screens().empty());
}

}  // namespace
}  // namespace zroverlay
