/*
 * Builds and runs the cross-promotion bar: a full-screen view holding a dimming button over the
 * screen above the strip, the strip itself with a paged scroll area of tiled background, feature
 * text and one slot per item, and a visible X button. setItems builds the tree through
 * setupInterface. A layout pass, from the container or an orientation notification, goes through
 * viewWillLayoutSubviews to layOut, which places everything and reports newly shown items to the
 * delegate. presentWithStyle attaches the bar, slides it in and starts the timers for automatic
 * dismissal and for the X button; dismissWithReason, guarded by m_dismissed, slides it out and
 * tells the delegate.
 */
#include "ZRIconSwitcherViewController.h"

#include <filesystem>

#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRIconGlossView.h"
#include "ZRLog.h"
#include "ZRMainLoop.h"
#include "ZRMainQueue.h"
#include "ZRURLOpener.h"

namespace zrcrosspromo {

using zroverlay::ActivityIndicator;
using zroverlay::Button;
using zroverlay::Color;
using zroverlay::Label;
using zroverlay::Rect;
using zroverlay::View;

namespace {

constexpr float kButtonCornerRadius = 8.0f;
constexpr float kDismissButtonSide = 20.0f;
constexpr float kStandardFontSize = 14.0f;
// This is only the spinner's starting size; layOut stretches it over the whole button.
constexpr Rect kLargeIndicator{0, 0, 37, 37};
// The application's image the strip's scrolling area is tiled with, when the bundle has it.
constexpr const char* kBackgroundPatternImage = "moregamesbar_bg.png";

std::shared_ptr<ActivityIndicator> whiteSpinner(const Rect& frame) {
  auto spinner = std::make_shared<ActivityIndicator>(frame, Color::white());
  spinner->startAnimating();
  return spinner;
}

}  // namespace

// The container hands its layout pass to the controller it was made with; the controller's
// m_layingOut flag stops the pass from running again inside itself.
void ZRIconSwitcherView::layout() {
  if (m_controller) m_controller->viewWillLayoutSubviews();
}

// m_view exists from construction, so the destructor can always detach it; every other view is
// made in setupInterface.
ZRIconSwitcherViewController::ZRIconSwitcherViewController() : m_view(std::make_shared<View>()) {}

std::shared_ptr<ZRIconSwitcherViewController> ZRIconSwitcherViewController::initWithItems(
    std::vector<ZRIconSwitcherItem> items) {
  // Owned by a shared_ptr from the start, because presentWithStyle and dismissWithReason call
  // shared_from_this.
  std::shared_ptr<ZRIconSwitcherViewController> bar(new ZRIconSwitcherViewController());
  bar->setItems(std::move(items));
  // The observers hold only a weak pointer, so the notification center does not keep the bar
  // alive; their tokens are removed in the destructor.
  std::weak_ptr<ZRIconSwitcherViewController> weak = bar;
  auto& center = zrplatform::defaultCenter();
  bar->m_backgroundToken =
      center.addObserver(zrplatform::ZRApplicationDidEnterBackgroundNotification, nullptr, [weak](const auto&) {
        if (auto self = weak.lock()) self->removebusyWheels();
      });
  bar->m_orientationToken =
      center.addObserver(zrplatform::ZRDeviceOrientationDidChangeNotification, nullptr, [weak](const auto&) {
        // Orientation changes re-lay the bar only while isPresented() holds.
        if (auto self = weak.lock(); self && self->isPresented()) self->viewWillLayoutSubviews();
      });
  return bar;
}

ZRIconSwitcherViewController::~ZRIconSwitcherViewController() {
  zrplatform::defaultCenter().removeObserver(m_backgroundToken);
  zrplatform::defaultCenter().removeObserver(m_orientationToken);
  if (m_container) m_container->removeFromParent();
  m_view->removeFromParent();
}

void ZRIconSwitcherViewController::setItems(std::vector<ZRIconSwitcherItem> items) {
  // m_container is null until the first build, so the first call always builds, even for an empty
  // item list.
  if (items == m_items && m_container) return;
  m_items = std::move(items);
  setupInterface();
}

void ZRIconSwitcherViewController::setupInterface() {
  // The child list is copied, because removeFromParent changes it during the loop; the slot and
  // busy lists are cleared with it, so every view is rebuilt from scratch.
  for (const auto& child : std::vector<zroverlay::ViewPtr>(m_view->children())) child->removeFromParent();
  m_slots.clear();
  m_busyViews.clear();

  // The buttons capture this; their frames stay empty until layOut.
  m_invisibleDismissButton = std::make_shared<Button>(Rect{}, "", [this] { invisibleDismissButtonPressed(); });
  // A 1/3 black cover over the screen above the strip; a tap there calls
  // invisibleDismissButtonPressed.
  m_invisibleDismissButton->setBackgroundColor(Color::black(0.333f));
  m_invisibleDismissButton->setHighlightColor(Color::clear());
  m_view->addChild(m_invisibleDismissButton);

  m_container = std::make_shared<ZRIconSwitcherView>(this);
  m_container->setBackgroundColor(Color::white(0.3f));
  m_view->addChild(m_container);

  m_visibleDismissButton = std::make_shared<Button>(Rect{}, "X", [this] { dismissButtonPressed(); });
  m_visibleDismissButton->setBackgroundColor(Color::black());
  m_visibleDismissButton->titleLabel().setFont(zroverlay::kBoldSystemFont, kStandardFontSize);
  m_visibleDismissButton->titleLabel().setTextColor(Color::white());
  m_visibleDismissButton->setCornerRadius(10.0f);
  // Keeps the X button's current state, so a rebuild during a presentation neither shows it early
  // nor hides it again.
  m_visibleDismissButton->setHidden(!m_dismissButtonPresentationIntervalHasPassed);
  m_view->addChild(m_visibleDismissButton);

  const std::string pattern = zrplatform::mainBundlePath() + "/" + kBackgroundPatternImage;
  std::error_code error;
  // An empty bundle path would yield "/moregamesbar_bg.png", hence the check; the error_code form
  // of exists reports failure instead of throwing.
  m_backgroundPattern = !zrplatform::mainBundlePath().empty() && std::filesystem::exists(pattern, error)
                            ? zroverlay::Image::load(pattern)
                            : nullptr;
  m_scrollView = std::make_shared<View>();
  m_scrollBackground = std::make_shared<View>();
  // The background is added before the content, so it comes first in the scroll view's children.
  m_scrollView->addChild(m_scrollBackground);
  m_scrollContent = std::make_shared<View>();
  m_scrollView->addChild(m_scrollContent);
  m_container->addChild(m_scrollView);

  // The text label sits in the scrolling content, so it pages away with the icons.
  m_textLabel = std::make_shared<Label>();
  m_textLabel->setFont(zroverlay::kBoldSystemFont, 20.0f);
  m_textLabel->setTextColor(Color::grey(0.667f));
  m_textLabel->setShadow(Color::black(), {1.0f, 1.0f});
  m_textLabel->setLines(2);
  m_scrollContent->addChild(m_textLabel);

  // Page 0 with 0 slots a page makes the next layOut treat every slot as newly shown.
  m_currentPage = 0;
  m_iconsPerPage = 0;
  for (size_t index = 0; index < m_items.size(); ++index) {
    auto slot = std::make_shared<Slot>();
    // The tag is what buttonPressed, applyImage and showBusyWheelForItemInSlot match a slot by.
    slot->tag = static_cast<unsigned>(index) + m_featureTextIconSpan;
    slot->view = std::make_shared<View>();
    // The lambda captures the tag as a number, not the slot.
    const unsigned tag = slot->tag;
    slot->button = std::make_shared<Button>(Rect{}, "", [this, tag] { buttonPressed(tag); });
    slot->button->setCornerRadius(kButtonCornerRadius);
    // An item without an image gets a black button with a spinner until applyImage replaces both.
    if (m_items[index].image) {
      slot->button->setImage(m_items[index].image);
    } else {
      slot->button->setBackgroundColor(Color::black());
      slot->spinner = whiteSpinner(kLargeIndicator);
      slot->button->addChild(slot->spinner);
    }
    // The gloss is a child of the button, so its rectangle is in the button's coordinates; layOut
    // sets it.
    slot->gloss = std::make_shared<ZRIconGlossView>(Rect{}, kButtonCornerRadius);
    slot->button->addChild(slot->gloss);
    slot->caption = std::make_shared<Label>(Rect{}, m_items[index].caption);
    slot->caption->setAlignment(zroverlay::TextAlignment::Center);
    slot->caption->setFont(zroverlay::kBoldSystemFont, 12.0f);
    slot->caption->setTextColor(Color::white());
    slot->caption->setShadow(Color::black(), {0.0f, 1.0f});
    slot->view->addChild(slot->button);
    slot->view->addChild(slot->caption);
    m_scrollContent->addChild(slot->view);
    m_slots.push_back(std::move(slot));
  }
}

bool ZRIconSwitcherViewController::landscape() const {
  // Only the two landscape values count as turned; any other orientation value lays out as
  // portrait.
  const int orientation = zrplatform::currentDevice().orientation;
  return orientation == zrplatform::kDeviceOrientationLandscapeLeft ||
         orientation == zrplatform::kDeviceOrientationLandscapeRight;
}

Rect ZRIconSwitcherViewController::entireScreenRect() const {
  // The parent's bounds once attached; before that, m_view's own frame.
  return m_view->parent() ? m_view->parent()->bounds() : m_view->frame();
}

float ZRIconSwitcherViewController::deviceSpecificHeight() const {
  return ZRIconSwitcherMetrics::forIdiom(zrplatform::currentDevice().idiom).stripHeight;
}

Rect ZRIconSwitcherViewController::offscreenRectForCurrentState() const {
  const Rect screen = entireScreenRect();
  // Just below the screen's bottom edge: a 320 by 480 phone screen gives {0, 480, 320, 95}, and
  // the on-screen rect then has y 385.
  return {screen.x, screen.y + screen.height, screen.width, deviceSpecificHeight()};
}

Rect ZRIconSwitcherViewController::appropriateRectForCurrentState() const {
  Rect rect = offscreenRectForCurrentState();
  rect.y -= rect.height;
  return rect;
}

float ZRIconSwitcherViewController::adjustedYOrigin() const {
  // The player shows no status bar.
  return entireScreenRect().height - deviceSpecificHeight();
}

void ZRIconSwitcherViewController::viewWillLayoutSubviews() {
  // Sizing the strip below has it ask for a layout again.
  if (m_layingOut) return;
  m_layingOut = true;
  // Each layOut pass takes the sizes from the current device idiom and orientation.
  layOut();
  m_layingOut = false;
}

void ZRIconSwitcherViewController::layOut() {
  const auto& metrics = ZRIconSwitcherMetrics::forIdiom(zrplatform::currentDevice().idiom);
  const Rect screen = entireScreenRect();
  const Rect strip = appropriateRectForCurrentState();
  m_view->setFrame(screen);
  // A turn during the slide ends it: the strip goes where the new screen has it.
  m_container->cancelAnimations();
  m_container->setFrame(strip);
  // The dimming button covers everything above the strip: 385 points tall in the example above.
  m_invisibleDismissButton->setFrame({screen.x, screen.y, screen.width, strip.y - screen.y});
  m_visibleDismissButton->setFrame(
      {screen.x + screen.width - kDismissButtonSide, strip.y - 10.0f, kDismissButtonSide, kDismissButtonSide});
  m_visibleDismissButton->setHidden(!m_dismissButtonPresentationIntervalHasPassed);

  const unsigned perPage = metrics.slotsPerPage(landscape());
  // The metrics give 4 to 7 slots a page, never 0: 320 points at 4 a page makes 80-point slots.
  const float slotWidth = strip.width / static_cast<float>(perPage);
  // Starts 1 point down, so that line of the strip shows the container's background above the
  // scroll area.
  m_scrollView->setFrame({0.0f, 1.0f, strip.width, strip.height - 1.0f});
  tileBackground();

  if (m_featureText) {
    m_textLabel->setFrame(
        {20.0f, 0.0f, static_cast<float>(m_featureTextIconSpan) * slotWidth - 20.0f, strip.height});
    m_textLabel->setText(*m_featureText);
  } else {
    m_textLabel->setText("");
    m_textLabel->setFrame({});
  }

  for (const auto& slot : m_slots) {
    const ZRSlotFrames frames = slotFrames(metrics, slot->tag + m_featureTextIconSpan, slotWidth);
    slot->view->setFrame(frames.slot);
    slot->button->setFrame(frames.button);
    const Rect inside{0.0f, 0.0f, frames.button.width, frames.button.height};
    if (slot->spinner) slot->spinner->setFrame(inside);
    slot->gloss->setFrame(inside);
    // The cast is valid because setupInterface made this view a ZRIconGlossView; setGloss keeps
    // the cached texture when the rectangle is unchanged.
    static_cast<ZRIconGlossView&>(*slot->gloss).setGloss(frames.gloss);
    slot->caption->setFrame(frames.caption);
  }

  const unsigned oldPage = m_currentPage;
  // The page count includes the text's slots: 2 plus 9 items at 4 a page make 3 pages.
  const unsigned pages = pageCount(m_featureTextIconSpan + static_cast<unsigned>(m_items.size()), perPage);
  // Pulls the page back when fewer pages remain, for example after turning to landscape; with 0
  // pages it stays at 0.
  if (m_currentPage >= pages) m_currentPage = pages > 0 ? pages - 1 : 0;
  // The content is shifted left by whole pages, and its width holds every page.
  m_scrollContent->setFrame({-static_cast<float>(m_currentPage) * m_scrollView->frame().width, 0.0f,
                             strip.width * static_cast<float>(pages), strip.height - 1.0f});
  const unsigned oldPerPage = m_iconsPerPage;
  m_iconsPerPage = perPage;
  // Compares against the page and per-page count from before this pass; after a rebuild the old
  // count is 0.
  report(newlyShownSlots(oldPage, oldPerPage, m_currentPage, perPage, static_cast<unsigned>(m_items.size())));
}

void ZRIconSwitcherViewController::tileBackground() {
  for (const auto& tile : std::vector<zroverlay::ViewPtr>(m_scrollBackground->children())) tile->removeFromParent();
  const auto& image = m_backgroundPattern;
  // A missing image, a size under 1 or a NaN size means no tiles; a size under 1 would also make
  // the loops step too little to end.
  if (!image || !(image->size().width >= 1.0f) || !(image->size().height >= 1.0f)) return;
  const Rect area = m_scrollView->bounds();
  // Tiles from the top-left corner; the strip spans the screen, so those past it are off the screen.
  for (float y = 0.0f; y < area.height; y += image->size().height) {
    for (float x = 0.0f; x < area.width; x += image->size().width) {
      m_scrollBackground->addChild(
          std::make_shared<zroverlay::ImageView>(Rect{x, y, image->size().width, image->size().height}, image));
    }
  }
}

void ZRIconSwitcherViewController::scrollViewDidEndDecelerating(float offset) {
  // Runs when a paging scroll settles: the same page does nothing, and a new page snaps the
  // content to it and reports that whole page.
  const unsigned page = pageAtOffset(offset, m_scrollView->frame().width);
  if (page == m_currentPage) return;
  m_currentPage = page;
  m_scrollContent->setFrame({-static_cast<float>(page) * m_scrollView->frame().width, 0.0f,
                             m_scrollContent->frame().width, m_scrollContent->frame().height});
  // The count may run past the last item; iconsDidDisplayWithStartingSlot cuts it.
  iconsDidDisplayWithStartingSlot(page * m_iconsPerPage, m_iconsPerPage);
}

void ZRIconSwitcherViewController::report(const std::vector<ZRSlotRange>& ranges) {
  for (const auto& range : ranges) iconsDidDisplayWithStartingSlot(range.start, range.count);
}

void ZRIconSwitcherViewController::iconsDidDisplayWithStartingSlot(unsigned startingSlot, unsigned count) {
  // Slots 8 to 11 with 10 items report only items 8 and 9, as copies, along with the current page.
  const ZRSlotRange range = clampedToItems({startingSlot, count}, static_cast<unsigned>(m_items.size()));
  if (!m_delegate || range.count == 0) return;
  std::vector<ZRIconSwitcherItem> shown(m_items.begin() + range.start, m_items.begin() + range.start + range.count);
  m_delegate->iconsDidDisplay(shown, range.start, m_currentPage);
}

void ZRIconSwitcherViewController::presentWithStyle(int, View& parent) {
  // Cleared so a bar dismissed before can be presented again.
  m_dismissed = false;
  parent.addChild(m_view);
  // Placed and laid out first, so the slide starts from the right off-screen rectangle.
  viewWillLayoutSubviews();
  presentView(true);
  if (m_intervalForAutomaticDismissal > 0.0) {
    m_dismissalIntervalHasPassed = false;
    // Kept alive until then; a bar dismissed by a button before stays dismissed.
    zrplatform::mainQueue().postAfter(m_intervalForAutomaticDismissal, [self = shared_from_this()] {
      if (!self->m_dismissed) self->dismissWithReason(kAutomaticDismissal);
    });
  } else {
    // With no positive interval no timer runs, and the dismissal interval counts as already
    // passed.
    m_dismissalIntervalHasPassed = true;
  }
  m_dismissButtonPresentationIntervalHasPassed = false;
  m_visibleDismissButton->setHidden(true);
  m_intervalForDismissalButton = kDismissButtonInterval;
  // Captures a weak pointer, so this timer does not keep the bar alive; a bar dismissed by then
  // never shows the X button.
  zrplatform::mainQueue().postAfter(m_intervalForDismissalButton,
                                    [weak = weak_from_this()] {
                                      if (auto self = weak.lock(); self && !self->m_dismissed) self->showDismissalButton();
                                    });
}

void ZRIconSwitcherViewController::presentView(bool animated) {
  const Rect onScreen = appropriateRectForCurrentState();
  if (!animated) {
    m_container->setFrame(onScreen);
    m_container->setOpacity(1.0f);
    return;
  }
  // Starts transparent just below the screen and fades in while sliding up, both over
  // kPresentDuration.
  m_container->setOpacity(0.0f);
  m_container->setFrame(offscreenRectForCurrentState());
  m_container->animate({.opacity = 1.0f,
                        .frame = onScreen,
                        .duration = kPresentDuration,
                        .curve = zroverlay::Curve::EaseInOut});
}

void ZRIconSwitcherViewController::showDismissalButton() {
  // Recorded so later layOut and setupInterface calls keep the X button shown.
  m_dismissButtonPresentationIntervalHasPassed = true;
  m_visibleDismissButton->setHidden(false);
}

void ZRIconSwitcherViewController::dismissWithReason(int reason) {
  // Only the first dismissal acts, whether it comes from a button or the timer; later calls return
  // here.
  if (m_dismissed) return;
  m_dismissed = true;
  m_dismissalIntervalHasPassed = true;
  // The bar's view leaves at once, which ends the strip's slide at its target.
  m_container->animate({.frame = offscreenRectForCurrentState(), .duration = kPresentDuration});
  auto keep = shared_from_this();  // the delegate may let go of the bar
  m_view->removeFromParent();
  // Clears the wheels and covers, so the next presentation starts without them.
  removebusyWheels();
  if (m_delegate) m_delegate->iconSwitcherDidDismiss(*this, reason);
}

void ZRIconSwitcherViewController::buttonPressed(unsigned tag) {
  // Taps are ignored while a busy wheel shows, when there is no delegate, and for tags past the
  // item list.
  if (!m_busyViews.empty() || !m_delegate || tag >= m_items.size()) return;
  m_delegate->iconSwitcherReceivedTapOn(*this, m_items[tag], tag, m_currentPage);
}

// Covers the matching slot's button with a half-black spinner and lays a touch-taking view over
// the whole scroll area, so no taps or paging get through until removebusyWheels. Both are listed
// in m_busyViews; with no matching slot nothing is added.
void ZRIconSwitcherViewController::showBusyWheelForItemInSlot(unsigned slot) {
  for (const auto& s : m_slots) {
    if (s->tag != slot) continue;
    auto wheel = whiteSpinner({0.0f, 0.0f, s->button->frame().width, s->button->frame().height});
    wheel->setBackgroundColor(Color::black(0.5f));
    s->button->addChild(wheel);
    auto cover = std::make_shared<View>(m_scrollView->bounds());
    cover->setTakesTouches(true);
    m_scrollView->addChild(cover);
    m_busyViews.push_back(wheel);
    m_busyViews.push_back(cover);
    return;
  }
}

void ZRIconSwitcherViewController::removebusyWheels() {
  // Called on entering the background and on dismissal, as well as by callers.
  for (const auto& view : m_busyViews) view->removeFromParent();
  m_busyViews.clear();
}

void ZRIconSwitcherViewController::setImage(std::shared_ptr<zroverlay::Image> image, size_t index) {
  // Calls from other threads are moved to the main queue; the weak capture drops the image if the
  // bar is gone by then.
  if (!zrplatform::isMainThread()) {
    zrplatform::mainQueue().post([weak = weak_from_this(), image = std::move(image), index]() mutable {
      if (auto self = weak.lock()) self->applyImage(std::move(image), index);
    });
    return;
  }
  applyImage(std::move(image), index);
}

void ZRIconSwitcherViewController::applyImage(std::shared_ptr<zroverlay::Image> image, size_t index) {
  if (index >= m_items.size()) return;
  // Stored in the item as well, so a rebuild by setupInterface shows the image instead of a
  // spinner.
  m_items[index].image = image;
  for (const auto& slot : m_slots) {
    if (slot->tag != index) continue;
    if (slot->spinner) slot->spinner->removeFromParent();
    slot->spinner.reset();
    slot->button->setBackgroundColor(Color::clear());
    slot->button->setImage(image);
  }
}

void ZRIconSwitcherViewController::iconSwitcherReceivedTapOn(const ZRIconSwitcherItem& item) {
  // A URL that cannot be opened is only logged.
  if (!zrshell::openExternalURL(item.targetURL)) LOGI("Could not open URL.");
}

}  // namespace zrcrosspromo
