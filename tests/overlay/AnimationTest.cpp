// Animations on the frame clock: their values along the way, and the end each reports.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "ZROverlay.h"

namespace zroverlay {
namespace {

// Each test gets a fresh overlay whose root holds one 100 × 50 view at the origin. ends collects,
// in order, the flag each recorder callback is given.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    overlay.setViewport(320, 480, 1.0f);
    view = std::make_shared<View>(Rect{0, 0, 100, 50});
    overlay.root().addChild(view);
  }

  // An end callback that records what it was told.
  std::function<void(bool)> recorder() {
    return [this](bool finished) { ends.push_back(finished); };
  }

  Overlay overlay;
  ViewPtr view;
  std::vector<bool> ends;
};

// The default lasts 0.2 s. At 0.1 s the eased value is exactly half (opacity 1 → 0.5, x 0 → 50).
// At 0.2 s the end is reported once, with the view at its targets, and later advances report
// nothing more.
TEST_F(AnimationTest, TheDefaultAnimationTakesAFifthOfASecondAndEndsFinished) {
  view->animate({.opacity = 0.0f, .frame = Rect{100, 200, 50, 25}, .onEnd = recorder()});
  overlay.advance(0.1);
  EXPECT_FLOAT_EQ(view->opacity(), 0.5f);  // half way on the ease-in-out curve is half way
  EXPECT_FLOAT_EQ(view->frame().x, 50.0f);
  overlay.advance(0.05);
  EXPECT_LT(view->opacity(), 0.25f);  // easing: past three quarters of the time, more than three quarters done
  EXPECT_TRUE(ends.empty());
  overlay.advance(0.05);
  EXPECT_EQ(ends, std::vector<bool>{true});
  EXPECT_EQ(view->opacity(), 0.0f);
  EXPECT_EQ(view->frame(), (Rect{100, 200, 50, 25}));
  overlay.advance(1.0);
  EXPECT_EQ(ends.size(), 1u);
  EXPECT_FALSE(view->hasAnimations());
}

TEST_F(AnimationTest, CancellingEndsUnfinishedWithTheViewAtItsTarget) {
  // Linear over 1 s, so at 0.25 s the rotation is 0.25. Cancelling reports false yet moves the
  // view to 1.0, not to where it stood.
  view->animate({.rotation = 1.0f, .duration = 1.0, .curve = Curve::Linear, .onEnd = recorder()});
  overlay.advance(0.25);
  EXPECT_FLOAT_EQ(view->rotation(), 0.25f);
  view->cancelAnimations();
  EXPECT_EQ(ends, std::vector<bool>{false});
  EXPECT_EQ(view->rotation(), 1.0f);
}

TEST_F(AnimationTest, AReplacedAnimationEndsUnfinishedAndTheNewOneStartsWhereTheViewIs) {
  // After 0.5 s of this linear run, opacity is 0.5 and x is 100.
  view->animate({.opacity = 0.0f, .frame = Rect{200, 0, 100, 50}, .duration = 1.0, .curve = Curve::Linear,
                 .onEnd = recorder()});
  overlay.advance(0.5);
  std::vector<bool> second;
  // Takes over only the opacity: the first animation ends with false, and its frame jumps to x
  // 200. The new opacity runs from 0.5 to 1, so 0.5 s later it is 0.75.
  view->animate({.opacity = 1.0f, .duration = 1.0, .curve = Curve::Linear,
                 .onEnd = [&](bool finished) { second.push_back(finished); }});
  EXPECT_EQ(ends, std::vector<bool>{false});
  // The frame, not taken over, went where it was going; the opacity starts from one half.
  EXPECT_EQ(view->frame().x, 200.0f);
  EXPECT_FLOAT_EQ(view->opacity(), 0.5f);
  overlay.advance(0.5);
  EXPECT_FLOAT_EQ(view->opacity(), 0.75f);
  overlay.advance(0.5);
  EXPECT_EQ(second, std::vector<bool>{true});
  // An animation of another property runs beside the first.
  view->animate({.opacity = 0.0f, .onEnd = recorder()});
  view->animate({.rotation = 2.0f, .onEnd = recorder()});
  overlay.advance(0.2);
  EXPECT_EQ(ends, (std::vector<bool>{false, true, true}));
}

TEST_F(AnimationTest, LeavingTheParentEndsTheAnimationsOfTheViewAndItsChildren) {
  auto child = std::make_shared<View>(Rect{0, 0, 10, 10});
  view->addChild(child);
  child->animate({.opacity = 0.0f, .onEnd = recorder()});
  view->animate({.frame = Rect{5, 5, 10, 10}, .onEnd = recorder()});
  // Removing a view ends its own and its child's animations with false, and leaves the child at
  // its target opacity 0.
  view->removeFromParent();
  EXPECT_EQ(ends, (std::vector<bool>{false, false}));
  EXPECT_EQ(child->opacity(), 0.0f);
}

TEST_F(AnimationTest, ARepeatingAnimationRunsUntilCancelledAndReturnsToItsStart) {
  // A repeating linear turn of 6 per second: at 2.5 s it is half way through the third turn, at
  // rotation 3. No end is reported while it repeats. Cancelling reports false and puts rotation
  // back to its start, 0, not to its target.
  view->animate({.rotation = 6.0f, .duration = 1.0, .curve = Curve::Linear, .repeats = true, .onEnd = recorder()});
  overlay.advance(0.5);
  EXPECT_FLOAT_EQ(view->rotation(), 3.0f);
  for (int i = 0; i < 8; ++i) overlay.advance(0.25);
  EXPECT_FLOAT_EQ(view->rotation(), 3.0f);  // 2.5 s in: half way through its third turn
  EXPECT_TRUE(ends.empty());
  view->cancelAnimations();
  EXPECT_EQ(ends, std::vector<bool>{false});
  EXPECT_EQ(view->rotation(), 0.0f);
}

TEST_F(AnimationTest, AnAnimationWithoutDurationAppliesAtOnceAndEndsAtTheNextAdvance) {
  // Zero, negative and NaN durations behave alike, even with repeats set: the target is applied at
  // once, and the end (true) comes at the next advance, even one of zero seconds.
  for (double duration : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    view->setOpacity(1.0f);
    view->animate({.opacity = 0.25f, .duration = duration, .repeats = true, .onEnd = recorder()});
    EXPECT_EQ(view->opacity(), 0.25f);
    EXPECT_TRUE(ends.empty());
    overlay.advance(0.0);
    EXPECT_EQ(ends, std::vector<bool>{true});
    ends.clear();
  }
}

TEST_F(AnimationTest, AnimationsMoveOnlyInAnOverlay) {
  // A view outside the overlay's tree is not advanced, so after 1 s its opacity is still 1. Once
  // the view is added, the next advance finishes it.
  auto loose = std::make_shared<View>(Rect{0, 0, 10, 10});
  loose->animate({.opacity = 0.0f, .onEnd = recorder()});
  overlay.advance(1.0);
  EXPECT_EQ(loose->opacity(), 1.0f);
  overlay.root().addChild(loose);
  overlay.advance(1.0);
  EXPECT_EQ(ends, std::vector<bool>{true});
}

TEST_F(AnimationTest, AnEndMayStartTheNextAnimation) {
  // A banner's fade-in whose end schedules the fade-out.
  view->animate({.opacity = 0.0f, .onEnd = [this](bool) { view->animate({.opacity = 1.0f, .onEnd = recorder()}); }});
  overlay.advance(0.2);
  EXPECT_EQ(view->opacity(), 0.0f);
  overlay.advance(0.2);
  EXPECT_EQ(view->opacity(), 1.0f);
  EXPECT_EQ(ends, std::vector<bool>{true});
}

TEST_F(AnimationTest, TheIndicatorTurnsOnlyWhileAnimatingAndHidesWhenStopped) {
  // Hidden until started. 0.25 s turns it by π/2, a full turn per second. A second start keeps the
  // angle, so another 0.25 s reaches π. Stopping hides it, removes its animation and leaves the
  // rotation at 0 through later advances.
  auto indicator = std::make_shared<ActivityIndicator>(Rect{0, 0, 20, 20});
  overlay.root().addChild(indicator);
  EXPECT_TRUE(indicator->hidden());
  indicator->startAnimating();
  EXPECT_FALSE(indicator->hidden());
  overlay.advance(0.25);
  EXPECT_NEAR(indicator->rotation(), 3.14159265f / 2.0f, 1e-5);
  indicator->startAnimating();  // already turning: no restart
  overlay.advance(0.25);
  EXPECT_NEAR(indicator->rotation(), 3.14159265f, 1e-5);
  indicator->stopAnimating();
  EXPECT_TRUE(indicator->hidden());
  EXPECT_FALSE(indicator->hasAnimations());
  overlay.advance(0.25);
  EXPECT_EQ(indicator->rotation(), 0.0f);
}

}  // namespace
}  // namespace zroverlay
