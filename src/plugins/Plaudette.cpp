/*
 * Builds the achievement banner, a view with a background, an optional logo and two centred
 * labels, and runs its three stages: slide in, stay, slide out. setWindow picks start and end
 * frames and a rotation for a status-bar orientation; animateIn slides to the end frame, hold
 * waits, and animateOut slides back to the start frame and removes the view. The handler delegate
 * hears before and after each slide. Every animation callback holds a shared pointer to the
 * banner, so it lives until its callbacks have run.
 */
#include "Plaudette.h"

#include <cmath>

#include "ZRDeviceProfile.h"
#include "ZRLocalizedString.h"

namespace zrplugins {

using zroverlay::Rect;
using zroverlay::Size;

namespace {

constexpr float kPi = 3.14159265358979f;

bool isLandscape(StatusBarOrientation orientation) {
  return orientation == StatusBarOrientation::LandscapeLeft || orientation == StatusBarOrientation::LandscapeRight;
}

// The view's own rectangle for a frame given as the box it covers on the screen: turned a quarter, the view is
// as wide as the box is tall, about the same centre.
Rect unturned(const Rect& box, StatusBarOrientation orientation) {
  if (!isLandscape(orientation)) return box;
  const zroverlay::Point centre = box.center();
  // For box {100, 0, 52, 300} turned a quarter: centre (126, 150), giving {-24, 124, 300, 52}.
  return {centre.x - box.height * 0.5f, centre.y - box.width * 0.5f, box.height, box.width};
}

}  // namespace

// Portrait with W 320 and r 0.9 starts at x 16, width 288, y -53, just off the top edge, and ends
// at y 10 plus the status bar's height. The other cases mirror this, leaving the same 10-point
// margin from their edge.
Plaudette::Frames Plaudette::framesFor(StatusBarOrientation orientation, float W, float H, float r, Size sb) {
  switch (orientation) {
    case StatusBarOrientation::Portrait: {
      Rect start{W * 0.5f * (1.0f - r), -53.0f, r * W, 52.0f};
      Rect end = start;
      end.y += 63.0f + sb.height;
      return {start, end};
    }
    case StatusBarOrientation::PortraitUpsideDown: {
      Rect start{W * 0.5f * (1.0f - r), H + 53.0f, r * W, 52.0f};
      Rect end = start;
      end.y -= 115.0f + sb.height;
      return {start, end};
    }
    case StatusBarOrientation::LandscapeRight: {
      Rect start{W + 53.0f, H * 0.5f * (1.0f - r), 52.0f, r * H};
      Rect end = start;
      end.x -= 115.0f + sb.width;
      return {start, end};
    }
    case StatusBarOrientation::LandscapeLeft: {
      Rect start{-53.0f, H * 0.5f * (1.0f - r), 52.0f, r * H};
      Rect end = start;
      end.x += 63.0f + sb.width;
      return {start, end};
    }
    default:
      // Any other orientation gets zero-height frames at the origin.
      return {{0.0f, 0.0f, W, 0.0f}, {0.0f, 0.0f, W, 0.0f}};
  }
}

// Radians of turn for each orientation: half a turn upside down, a quarter for landscape right,
// three quarters for landscape left.
float Plaudette::rotationFor(StatusBarOrientation orientation) {
  switch (orientation) {
    case StatusBarOrientation::PortraitUpsideDown: return kPi;
    case StatusBarOrientation::LandscapeRight: return kPi * 0.5f;
    case StatusBarOrientation::LandscapeLeft: return kPi * 1.5f;
    default: return 0.0f;
  }
}

Plaudette::Plaudette(const std::string& title, const std::string& message) : m_title(title), m_message(message) {
  build();
}

Plaudette::Plaudette(const ZRAchievementDescription& achievement)
    : m_title(achievement.title), m_message(achievement.achievedDescription) {
  build();
}

void Plaudette::build() {
  m_barWidthRatio = zrplatform::currentDevice().idiom == zrplatform::DeviceIdiom::Pad ? kPadWidthRatio
                                                                                     : kPhoneWidthRatio;
  m_background = std::make_shared<zroverlay::ImageView>();
  m_background->setCornerRadius(8.0f);
  addChild(m_background);
  m_textLabel = std::make_shared<zroverlay::Label>(Rect{}, zrplatform::localizedString("Achievement Unlocked"));
  m_textLabel->setFont("HelveticaNeue-Bold", 15.0f);
  m_detailLabel = std::make_shared<zroverlay::Label>();
  m_detailLabel->setFont("HelveticaNeue", 11.0f);
  for (const auto& label : {m_textLabel, m_detailLabel}) {
    label->setTextColor(zroverlay::Color::white());
    label->setAlignment(zroverlay::TextAlignment::Center);
    addChild(label);
  }
  m_textLabel->setText(m_title);
  m_detailLabel->setText(m_message);
  // With no image, the background is black at 80% opacity.
  setBackground(nullptr);
  // A portrait 320 by 480 window until the handler sets the real one.
  setWindow({320.0f, 480.0f}, StatusBarOrientation::Portrait);
}

void Plaudette::setWindow(Size window, StatusBarOrientation orientation, Size statusBar) {
  m_frames = framesFor(orientation, window.width, window.height, m_barWidthRatio, statusBar);
  setRotation(rotationFor(orientation));
  setFrame(unturned(m_frames.start, isLandscape(orientation) ? orientation : StatusBarOrientation::Portrait));
  // Kept so that animateIn and animateOut turn the end and start frames the same way setWindow
  // did.
  m_orientation = orientation;
}

void Plaudette::setImage(std::shared_ptr<zroverlay::Image> image) {
  if (image) {
    if (!m_logo) {
      // Made on the first image and reused; a null image removes it. Either way, the labels move
      // to make or give back room.
      m_logo = std::make_shared<zroverlay::ImageView>(Rect{7.0f, 6.0f, 34.0f, 34.0f});
      m_logo->setContentMode(zroverlay::ContentMode::AspectFit);
      addChild(m_logo);
    }
    m_logo->setImage(std::move(image));
  } else if (m_logo) {
    m_logo->removeFromParent();
    m_logo.reset();
  }
  layoutLabels();
}

void Plaudette::setBackground(std::shared_ptr<zroverlay::Image> image) {
  // Clear behind an image, so only the image shows within the rounded corners.
  m_background->setBackgroundColor(image ? zroverlay::Color::clear() : zroverlay::Color::black(0.8f));
  m_background->setImage(std::move(image));
}

void Plaudette::layout() {
  m_background->setFrame(bounds());
  layoutLabels();
}

void Plaudette::layoutLabels() {
  const float w = bounds().width;
  // With a logo and w 288, labels start at 44 and are 233 wide, ending 11 points from the right;
  // without one, they keep 10 points on each side.
  const float left = m_logo ? 44.0f : 10.0f;
  const float inset = m_logo ? 55.0f : 20.0f;
  m_textLabel->setFrame({left, 6.0f, w - inset, 22.0f});
  m_detailLabel->setFrame({left, 20.0f, w - inset, 22.0f});
  // The message shrinks to fit its line, down to 10 points.
  m_detailLabel->setFont("HelveticaNeue", 11.0f);
  if (m_detailLabel->lineSize().width > w - inset) m_detailLabel->setFont("HelveticaNeue", 10.0f);
}

void Plaudette::animateIn() {
  if (m_handlerDelegate) m_handlerDelegate->willShowAchievementNotification(*this);
  zroverlay::Animation slide;
  slide.frame = unturned(m_frames.end, m_orientation);
  slide.duration = kAnimationDuration;
  // The captured pointer keeps the banner alive until this runs, even if it leaves its parent
  // meanwhile.
  slide.onEnd = [this, self = shared_from_this()](bool finished) {
    if (m_handlerDelegate) m_handlerDelegate->didShowAchievementNotification(*this);
    // An interrupted slide skips the stay and goes straight out.
    if (finished)
      hold();
    else
      animateOut();
  };
  animate(std::move(slide));
}

void Plaudette::hold() {
  // The stay is timed on the overlay's frame clock, as the slides are, so the three stages keep step with what
  // is drawn (also while the game is paused).
  zroverlay::Animation stay;
  // Animating opacity to its own value changes nothing seen; it only times the stay.
  stay.opacity = opacity();
  stay.duration = kShownDuration;
  stay.curve = zroverlay::Curve::Linear;
  // Runs whether the stay finished or was interrupted, so the banner always leaves.
  stay.onEnd = [this, self = shared_from_this()](bool) { animateOut(); };
  animate(std::move(stay));
}

void Plaudette::animateOut() {
  if (m_handlerDelegate) m_handlerDelegate->willHideAchievementNotification(*this);
  // The delegate hears first, so the handler pops this banner and may show the next before this
  // one is removed.
  auto finish = [this, self = shared_from_this()](bool) {
    if (m_handlerDelegate) m_handlerDelegate->didHideAchievementNotification(*this);
    removeFromParent();
  };
  // The delegate is still told, so the queue moves on even for a banner taken away early.
  if (!parent()) return finish(false);  // taken away already: nothing to slide
  zroverlay::Animation slide;
  slide.frame = unturned(m_frames.start, m_orientation);
  slide.duration = kAnimationDuration;
  slide.onEnd = std::move(finish);
  animate(std::move(slide));
}

}  // namespace zrplugins
