// The icon bar on an overlay (not drawn): the layout and first reports by the size table for phone and pad,
// reports on rotation and on a page change, images given from any thread, the busy wheel, the presentation, and
// each dismissal told to the delegate exactly once.
#include <gtest/gtest.h>

#include <thread>

#include "IconSwitcherBarFixture.h"
#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRNotificationCenter.h"

namespace zrcrosspromo {
namespace {

using zroverlay::Rect;

class IconSwitcherTest : public testing::Test {
 protected:
  void SetUp() override { zrplatform::clock::useVirtual(); }
  void TearDown() override {
    if (m_bar) m_bar->dismissWithReason(kDismissButton);
    m_bar.reset();
    zrplatform::mainQueue().drain();
    zrplatform::clock::useReal();
    zrplatform::setCurrentDevice({});
  }
  // A bar of `count` items presented on `device`.
  void present(const std::string& device, size_t count, double automaticDismissal = 0.0) {
    useDevice(device, m_overlay);
    m_bar = ZRIconSwitcherViewController::initWithItems(gameItems(count));
    m_bar->setDelegate(&m_delegate);
    m_bar->setIntervalForAutomaticDismissal(automaticDismissal);
    m_bar->presentWithStyle(1, m_overlay.root());
  }

  zroverlay::Overlay m_overlay;
  RecordingBarDelegate m_delegate;
  std::shared_ptr<ZRIconSwitcherViewController> m_bar;
};

TEST_F(IconSwitcherTest, LaysOutBySizeTableAndReportsTheFirstPage) {
  struct Case {
    const char* device;
    size_t items;
    unsigned perPage;
    unsigned pages;
    float strip, icon, iconTop, captionTop;
    std::vector<ZRSlotRange> firstReport;
  };
  const Case cases[] = {
      {"320x480@1:phone", 6, 4, 2, 95, 57, 16, 73, {{0, 4}}},
      {"320x480@1:phone", 3, 4, 1, 95, 57, 16, 73, {}},  // the page ends past the last item: nothing is reported
      {"480x320@1:phone", 10, 5, 2, 95, 57, 16, 73, {{0, 5}}},
      {"1024x768@1:pad", 7, 7, 1, 117, 72, 18, 90, {}},  // nor when it ends at the last item
      {"768x1024@1:pad", 13, 6, 3, 117, 72, 18, 90, {{0, 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " with " + std::to_string(c.items));
    m_delegate = {};
    present(c.device, c.items);
    const Rect screen = m_overlay.root().bounds();
    EXPECT_EQ(m_bar->iconsPerPage(), c.perPage);
    EXPECT_EQ(m_bar->appropriateRectForCurrentState(), (Rect{0, screen.height - c.strip, screen.width, c.strip}));
    EXPECT_EQ(m_bar->offscreenRectForCurrentState(), (Rect{0, screen.height, screen.width, c.strip}));
    EXPECT_EQ(m_bar->scrollContent().frame().width, screen.width * static_cast<float>(c.pages));
    EXPECT_EQ(m_bar->invisibleDismissButton().frame(), (Rect{0, 0, screen.width, screen.height - c.strip}));
    EXPECT_EQ(m_bar->visibleDismissButton().frame(), (Rect{screen.width - 20, screen.height - c.strip - 10, 20, 20}));
    const float w = screen.width / static_cast<float>(c.perPage);
    for (size_t i = 0; i < c.items; ++i) {
      const auto& slot = *m_bar->slots()[i];
      EXPECT_EQ(slot.view->frame(), (Rect{static_cast<float>(i) * w, 0, w, c.strip})) << i;
      EXPECT_EQ(slot.button->frame(), (Rect{(w - c.icon) / 2, c.iconTop, c.icon, c.icon})) << i;
      EXPECT_EQ(slot.caption->frame(), (Rect{0, c.captionTop, w, 20})) << i;
      EXPECT_EQ(slot.caption->text(), "Game " + std::to_string(i));
    }
    EXPECT_EQ(m_delegate.shown, c.firstReport) << c.device << " " << c.items;
    m_bar->dismissButtonPressed();
  }
}

TEST_F(IconSwitcherTest, NewlyShownSlotsTable) {
  struct Case {
    unsigned oldPage, oldPerPage, page, perPage, items;
    std::vector<ZRSlotRange> shown;
  };
  const Case cases[] = {
      {0, 0, 0, 4, 6, {{0, 4}}},         // first layout
      {0, 4, 0, 5, 6, {{4, 1}}},         // turned to landscape: one more slot
      {0, 5, 0, 4, 6, {}},               // turned back: nothing new
      {1, 5, 1, 4, 10, {{4, 1}}},        // page 1 starts earlier on fewer slots a page
      {0, 4, 0, 5, 4, {}},               // nothing past the last item
      {1, 4, 0, 4, 8, {{0, 4}}},         // back a page
      {0, 4, 0, 7, 6, {}},               // the new page ends past the last item
      {0, 4, 0, 6, 6, {}},               // or at it
  };
  for (const auto& c : cases)
    EXPECT_EQ(newlyShownSlots(c.oldPage, c.oldPerPage, c.page, c.perPage, c.items), c.shown)
        << c.oldPage << " " << c.oldPerPage << " " << c.page << " " << c.perPage << " " << c.items;
  EXPECT_EQ(pageCount(0, 4), 0u);
  EXPECT_EQ(pageCount(8, 4), 2u);
  EXPECT_EQ(pageCount(9, 4), 3u);
  EXPECT_EQ(pageAtOffset(0, 320), 0u);
  EXPECT_EQ(pageAtOffset(170, 320), 1u);
  EXPECT_EQ(pageAtOffset(150, 320), 0u);
}

TEST_F(IconSwitcherTest, TurningAndPagingReportTheSlotsThatCameIntoView) {
  present("320x480@1:phone", 6);
  m_delegate.shown.clear();
  // Turned: the overlay takes the new size, then the device tells of its orientation.
  m_overlay.setViewport(480, 320, 1.0f);
  zrplatform::setDeviceOrientation(zrplatform::kDeviceOrientationLandscapeLeft);
  EXPECT_EQ(m_bar->iconsPerPage(), 5u);
  EXPECT_EQ(m_bar->strip().frame(), (Rect{0, 320 - 95, 480, 95}));
  EXPECT_EQ(m_delegate.shown, (std::vector<ZRSlotRange>{{4, 1}}));

  m_delegate = {};
  m_bar->scrollViewDidEndDecelerating(100.0f);  // still page 0
  EXPECT_TRUE(m_delegate.shown.empty());
  m_bar->scrollViewDidEndDecelerating(480.0f);
  EXPECT_EQ(m_bar->currentPage(), 1u);
  EXPECT_EQ(m_bar->scrollContent().frame().x, -480.0f);
  EXPECT_EQ(m_delegate.shown, (std::vector<ZRSlotRange>{{5, 1}}));  // slots 5 to 9, cut at the last item
  EXPECT_EQ(m_delegate.shownCaptions, std::vector<std::string>{"Game 5"});
}

TEST_F(IconSwitcherTest, TheBundlesPatternTilesTheScrollingArea) {
  zrtest::TempDir bundle;
  zrtest::RgbaFrame tile{40, 40, std::vector<uint8_t>(40 * 40 * 4, 90)};
  ASSERT_EQ(zrtest::writePNG(tile, bundle.str() + "/moregamesbar_bg.png"), "");
  for (bool withPattern : {false, true}) {
    zrplatform::setMainBundle(withPattern ? bundle.str() : "");
    present("320x480@1:phone", 3);
    // 320 × 94 points in tiles of 40: 8 across, 3 down (the last cut by the screen's edge).
    EXPECT_EQ(m_bar->scrollBackground().children().size(), withPattern ? 24u : 0u);
    m_bar->dismissButtonPressed();
  }
  zrplatform::setMainBundle("");
}

TEST_F(IconSwitcherTest, ImagesReplaceTheSpinnerOnTheMainThreadOnly) {
  zrtest::TempDir dir;
  auto icon = colouredIcon(dir, 200, 30, 30);
  ASSERT_TRUE(icon);
  present("320x480@1:phone", 3);
  const auto& slot = *m_bar->slots()[1];
  ASSERT_TRUE(slot.spinner);
  m_bar->setImage(icon, 3);  // past the items
  for (const auto& item : m_bar->items()) EXPECT_FALSE(item.image);

  std::thread([&] { m_bar->setImage(icon, 1); }).join();
  EXPECT_FALSE(m_bar->items()[1].image);  // not until the main thread runs it
  zrplatform::mainQueue().drain();
  EXPECT_EQ(m_bar->items()[1].image, icon);
  EXPECT_EQ(slot.button->image(), icon);
  EXPECT_FALSE(slot.spinner);
  EXPECT_EQ(slot.button->children().size(), 1u);  // the gloss alone
}

TEST_F(IconSwitcherTest, TheBusyWheelKeepsTapsOffUntilTheGameGoesToTheBackground) {
  present("320x480@1:phone", 3);
  m_bar->buttonPressed(1);
  EXPECT_EQ(m_delegate.taps, std::vector<std::string>{"Game 1 1 0"});
  m_bar->showBusyWheelForItemInSlot(1);
  EXPECT_TRUE(m_bar->isBusy());
  m_bar->buttonPressed(2);
  EXPECT_EQ(m_delegate.taps.size(), 1u);
  zrplatform::defaultCenter().post(zrplatform::ZRApplicationDidEnterBackgroundNotification);
  EXPECT_FALSE(m_bar->isBusy());
  EXPECT_EQ(m_bar->slots()[1]->button->children().size(), 2u);  // the spinner and the gloss, no wheel
  m_bar->buttonPressed(2);
  EXPECT_EQ(m_delegate.taps.size(), 2u);
}

TEST_F(IconSwitcherTest, TheStripSlidesInAndTheDismissButtonComesAfterFiveSeconds) {
  present("320x480@1:phone", 3);
  const Rect onScreen{0, 480 - 95, 320, 95};
  EXPECT_EQ(m_bar->strip().opacity(), 0.0f);
  EXPECT_EQ(m_bar->strip().frame(), (Rect{0, 480, 320, 95}));
  passTime(m_overlay, 0.2);
  EXPECT_GT(m_bar->strip().frame().y, onScreen.y);
  EXPECT_LT(m_bar->strip().frame().y, 480.0f);
  passTime(m_overlay, 0.3);
  EXPECT_EQ(m_bar->strip().frame(), onScreen);
  EXPECT_EQ(m_bar->strip().opacity(), 1.0f);
  EXPECT_TRUE(m_bar->visibleDismissButton().hidden());
  passTime(m_overlay, 4.6);
  EXPECT_FALSE(m_bar->visibleDismissButton().hidden());
  EXPECT_TRUE(m_overlay.pressControl("X"));
  EXPECT_EQ(m_delegate.dismissals, std::vector<int>{kDismissButton});
  EXPECT_FALSE(m_bar->isPresented());
}

// The queued dismissal keeps the bar until the main queue goes at exit, and a main queue made before the
// notification centre goes after it: the bar's observers are removed from a centre still alive (AddressSanitizer
// catches a use after free here). The child runs afresh, so the two are made in that order.
TEST_F(IconSwitcherTest, ABarWhoseAutomaticDismissalIsQueuedEndsCleanlyAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        zrplatform::mainQueue();
        present("320x480@1:phone", 3, 3.0);
        m_bar.reset();
        exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(IconSwitcherTest, EachDismissalIsToldOnce) {
  struct Case {
    const char* name;
    double automatic;     // seconds; 0 for none
    double manualAt;      // seconds; < 0 for none
    bool dimmedArea;      // the manual dismissal touches the dimmed area, else the "X" button
    std::vector<int> dismissals;
  };
  const Case cases[] = {
      {"no automatic dismissal", 0, -1, false, {}},
      {"automatic after 3 s", 3, -1, false, {kAutomaticDismissal}},
      {"X before the automatic one", 3, 1, false, {kDismissButton}},
      {"dimmed area before the automatic one", 3, 1, true, {kDimmedArea}},
  };
  for (const auto& c : cases) {
    m_delegate = {};
    present("320x480@1:phone", 3, c.automatic);
    std::weak_ptr<ZRIconSwitcherViewController> bar = m_bar;
    if (c.automatic > 0) m_bar.reset();  // the pending dismissal keeps it
    if (c.manualAt >= 0) {
      passTime(m_overlay, c.manualAt);
      if (c.dimmedArea) {
        EXPECT_TRUE(m_overlay.touchBegan(1, {10, 10}));
        EXPECT_TRUE(m_overlay.touchEnded(1, {10, 10}));
      } else {
        bar.lock()->dismissButtonPressed();
      }
    }
    passTime(m_overlay, 60.0, 0.5);
    EXPECT_EQ(m_delegate.dismissals, c.dismissals) << c.name;
    if (c.dismissals.empty()) EXPECT_TRUE(m_bar->isPresented()) << c.name;
    else EXPECT_TRUE(bar.expired()) << c.name;
    if (m_bar) m_bar->dismissButtonPressed();
    m_bar.reset();
  }
}

}  // namespace
}  // namespace zrcrosspromo
