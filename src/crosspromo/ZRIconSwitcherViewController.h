// The icon bar: a strip at the bottom of the screen with one icon and caption per promoted game, pages of slots
// that fit the device, a dimmed area above it that dismisses the bar when touched, a small "X" button that
// appears 5 seconds after the bar, and an optional automatic dismissal. It tells its delegate of taps, of icons
// shown and of its dismissal. Drawn with the overlay kit; main thread only (setImage moves itself there).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZRIconSwitcherLayout.h"
#include "ZRNotificationCenter.h"
#include "ZROverlay.h"

namespace zrcrosspromo {

// One promoted game.
struct ZRIconSwitcherItem {
  std::string caption;
  std::shared_ptr<zroverlay::Image> image;  // none: a spinner shows until one is set
  std::string targetURL;
  friend bool operator==(const ZRIconSwitcherItem&, const ZRIconSwitcherItem&) = default;
};

class ZRIconSwitcherViewController;

enum ZRIconSwitcherDismissalReason { kDismissButton = 0, kDimmedArea = 1, kAutomaticDismissal = 2 };

// Every callback is optional.
class ZRIconSwitcherViewControllerDelegate {
 public:
  virtual ~ZRIconSwitcherViewControllerDelegate() = default;
  virtual void iconSwitcherDidDismiss(ZRIconSwitcherViewController&, int reason) {}
  virtual void iconSwitcherReceivedTapOn(ZRIconSwitcherViewController&, const ZRIconSwitcherItem&, unsigned slot,
                                         unsigned page) {}
  virtual void iconsDidDisplay(const std::vector<ZRIconSwitcherItem>&, unsigned startingSlot, unsigned page) {}
};

// The strip: whenever its size changes it has its controller lay the bar out again.
class ZRIconSwitcherView : public zroverlay::View {
 public:
  explicit ZRIconSwitcherView(ZRIconSwitcherViewController* controller) : m_controller(controller) {}
  ZRIconSwitcherViewController* controller() const { return m_controller; }

 protected:
  void layout() override;

 private:
  ZRIconSwitcherViewController* m_controller;  // owns this view
};

class ZRIconSwitcherViewController : public std::enable_shared_from_this<ZRIconSwitcherViewController> {
 public:
  static constexpr double kPresentDuration = 0.4;
  static constexpr double kDismissButtonInterval = 5.0;

  // The bar over `items`, not shown yet. Its delegate is none until set.
  static std::shared_ptr<ZRIconSwitcherViewController> initWithItems(std::vector<ZRIconSwitcherItem> items);
  ~ZRIconSwitcherViewController();
  ZRIconSwitcherViewController(const ZRIconSwitcherViewController&) = delete;
  ZRIconSwitcherViewController& operator=(const ZRIconSwitcherViewController&) = delete;

  const std::vector<ZRIconSwitcherItem>& items() const { return m_items; }
  // Builds the interface again when the items differ.
  void setItems(std::vector<ZRIconSwitcherItem> items);
  void setDelegate(ZRIconSwitcherViewControllerDelegate* delegate) { m_delegate = delegate; }  // not owned

  // Adds the bar over `parent` (the game view's overlay root), slides the strip in, arms the automatic dismissal
  // and the "X" button. The style is not used.
  void presentWithStyle(int style, zroverlay::View& parent);
  // Moves the strip in from below the screen, over 0.4 s when animated.
  void presentView(bool animated);
  // Takes the bar away at once (the strip slides out) and tells the delegate the reason; nothing once dismissed.
  void dismissWithReason(int reason);
  void dismissButtonPressed() { dismissWithReason(kDismissButton); }
  void invisibleDismissButtonPressed() { dismissWithReason(kDimmedArea); }
  // Shown: added to a parent and not dismissed since.
  bool isPresented() const { return m_view->parent() != nullptr; }

  // An icon was tapped: the delegate hears of the item in that slot, unless a busy wheel is up.
  void buttonPressed(unsigned tag);
  // A wheel over the slot's icon, and a cover over the strip that keeps further taps off.
  void showBusyWheelForItemInSlot(unsigned slot);
  void removebusyWheels();
  bool isBusy() const { return !m_busyViews.empty(); }
  // Gives the item its image and shows it on its button; an index past the items does nothing. Any thread.
  void setImage(std::shared_ptr<zroverlay::Image> image, size_t index);
  // Tells the delegate that `count` items from `startingSlot` are shown (cut at the last item).
  void iconsDidDisplayWithStartingSlot(unsigned startingSlot, unsigned count);
  void showDismissalButton();
  // Opens the item's address outside the player, logging "Could not open URL." when that fails.
  void iconSwitcherReceivedTapOn(const ZRIconSwitcherItem& item);

  // Lays the bar out over the screen; run when the strip's size or the device's orientation changes.
  void viewWillLayoutSubviews();
  // The strip came to rest at `offset` after a drag: the page there becomes the current one and its slots are
  // reported.
  void scrollViewDidEndDecelerating(float offset);

  // Geometry: the parent's bounds, the strip below the screen and on it, the strip's height for the device.
  zroverlay::Rect entireScreenRect() const;
  zroverlay::Rect offscreenRectForCurrentState() const;
  zroverlay::Rect appropriateRectForCurrentState() const;
  float deviceSpecificHeight() const;
  float adjustedYOrigin() const;

  std::optional<std::string> featureText() const { return m_featureText; }
  void setFeatureText(std::optional<std::string> text) { m_featureText = std::move(text); }
  unsigned featureTextIconSpan() const { return m_featureTextIconSpan; }
  void setFeatureTextIconSpan(unsigned span) { m_featureTextIconSpan = span; }
  unsigned currentPage() const { return m_currentPage; }
  unsigned iconsPerPage() const { return m_iconsPerPage; }
  double intervalForAutomaticDismissal() const { return m_intervalForAutomaticDismissal; }
  void setIntervalForAutomaticDismissal(double seconds) { m_intervalForAutomaticDismissal = seconds; }
  double intervalForDismissalButton() const { return m_intervalForDismissalButton; }
  void setIntervalForDismissalButton(double seconds) { m_intervalForDismissalButton = seconds; }
  bool dismissalIntervalHasPassed() const { return m_dismissalIntervalHasPassed; }

  // The views, for the screen's owner and for tests.
  const zroverlay::ViewPtr& view() const { return m_view; }
  ZRIconSwitcherView& strip() const { return *m_container; }
  zroverlay::Button& visibleDismissButton() const { return *m_visibleDismissButton; }
  zroverlay::Button& invisibleDismissButton() const { return *m_invisibleDismissButton; }
  zroverlay::Label& textLabel() const { return *m_textLabel; }
  zroverlay::View& scrollContent() const { return *m_scrollContent; }
  zroverlay::View& scrollBackground() const { return *m_scrollBackground; }
  struct Slot;
  const std::vector<std::shared_ptr<Slot>>& slots() const { return m_slots; }

 private:
  ZRIconSwitcherViewController();
  void setupInterface();
  void layOut();
  void tileBackground();
  void applyImage(std::shared_ptr<zroverlay::Image> image, size_t index);
  void report(const std::vector<ZRSlotRange>& ranges);
  bool landscape() const;

  std::vector<ZRIconSwitcherItem> m_items;
  zroverlay::ViewPtr m_view;  // the bar's view, filling the screen
  std::shared_ptr<ZRIconSwitcherView> m_container;
  zroverlay::ViewPtr m_scrollView;
  std::shared_ptr<zroverlay::Image> m_backgroundPattern;
  zroverlay::ViewPtr m_scrollBackground;  // the pattern's tiles, fixed to the scrolling area
  zroverlay::ViewPtr m_scrollContent;     // moved left by the content offset
  std::shared_ptr<zroverlay::Label> m_textLabel;
  std::shared_ptr<zroverlay::Button> m_invisibleDismissButton;
  std::shared_ptr<zroverlay::Button> m_visibleDismissButton;
  std::vector<std::shared_ptr<Slot>> m_slots;
  bool m_dismissalIntervalHasPassed = false;
  bool m_dismissButtonPresentationIntervalHasPassed = false;
  bool m_dismissed = false;
  bool m_layingOut = false;
  std::vector<zroverlay::ViewPtr> m_busyViews;
  ZRIconSwitcherViewControllerDelegate* m_delegate = nullptr;
  std::optional<std::string> m_featureText;
  unsigned m_featureTextIconSpan = 0;
  unsigned m_currentPage = 0;
  unsigned m_iconsPerPage = 0;
  double m_intervalForAutomaticDismissal = 0.0;
  double m_intervalForDismissalButton = 0.0;
  zrplatform::NotificationCenter::Token m_backgroundToken = 0;
  zrplatform::NotificationCenter::Token m_orientationToken = 0;
};

// One slot: its view, the icon button with its gloss and spinner, the caption.
struct ZRIconSwitcherViewController::Slot {
  unsigned tag = 0;
  zroverlay::ViewPtr view;
  std::shared_ptr<zroverlay::Button> button;
  zroverlay::ViewPtr gloss;
  std::shared_ptr<zroverlay::ActivityIndicator> spinner;  // null once the icon has its image
  std::shared_ptr<zroverlay::Label> caption;
};

}  // namespace zrcrosspromo
