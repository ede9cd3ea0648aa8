// One achievement announcement: a banner with a logo, a bold title and a smaller message that slides in from the
// top edge of the screen, stays 1.75 s and slides back out. GKAchievementHandler queues them.
#pragma once

#include <memory>
#include <string>

#include "ZRGameService.h"
#include "ZROverlay.h"

namespace zrplugins {

class Plaudette;

// Told about an announcement's stages; every method is optional.
class GKAchievementHandlerDelegate {
 public:
  virtual ~GKAchievementHandlerDelegate() = default;
  virtual void willShowAchievementNotification(Plaudette&) {}
  virtual void didShowAchievementNotification(Plaudette&) {}
  virtual void willHideAchievementNotification(Plaudette&) {}
  virtual void didHideAchievementNotification(Plaudette&) {}
};

// How the screen is held, as the banner's frames depend on it.
enum class StatusBarOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class Plaudette : public zroverlay::View {
 public:
  // The slide's length: single precision's 0.4, widened.
  static constexpr double kAnimationDuration = static_cast<double>(0.4f);
  static constexpr double kShownDuration = 1.75;
  static constexpr float kPhoneWidthRatio = 0.88f;
  static constexpr float kPadWidthRatio = 0.6f;

  struct Frames {
    zroverlay::Rect start;
    zroverlay::Rect end;
  };
  // Where the banner starts and where it slides to, in a window of `windowWidth` × `windowHeight` points with a
  // status bar of the given size, the banner `widthRatio` of the screen's side.
  static Frames framesFor(StatusBarOrientation orientation, float windowWidth, float windowHeight, float widthRatio,
                          zroverlay::Size statusBar);
  // The turn of the banner for an orientation, in radians clockwise.
  static float rotationFor(StatusBarOrientation orientation);

  Plaudette(const std::string& title, const std::string& message);
  explicit Plaudette(const ZRAchievementDescription& achievement);

  const std::string& title() const { return m_title; }
  const std::string& message() const { return m_message; }
  zroverlay::Label& textLabel() { return *m_textLabel; }
  zroverlay::Label& detailLabel() { return *m_detailLabel; }
  const std::shared_ptr<zroverlay::ImageView>& logo() const { return m_logo; }
  float barWidthRatio() const { return m_barWidthRatio; }

  // The window the banner is shown in and how it is held; frames are computed from them (portrait and no
  // status bar until set).
  void setWindow(zroverlay::Size window, StatusBarOrientation orientation, zroverlay::Size statusBar = {});
  zroverlay::Rect startFrame() const { return m_frames.start; }
  zroverlay::Rect endFrame() const { return m_frames.end; }

  // Shows the image as the logo; null takes the logo away. The labels are laid out again either way.
  void setImage(std::shared_ptr<zroverlay::Image> image);
  // The background stretched over the banner; without one the banner is a dark rounded bar.
  void setBackground(std::shared_ptr<zroverlay::Image> image);
  void setHandlerDelegate(GKAchievementHandlerDelegate* delegate) { m_handlerDelegate = delegate; }

  void animateIn();
  void animateOut();

 protected:
  void layout() override;

 private:
  void build();
  void layoutLabels();
  void hold();

  std::string m_title;
  std::string m_message;
  std::shared_ptr<zroverlay::ImageView> m_background;
  std::shared_ptr<zroverlay::ImageView> m_logo;
  std::shared_ptr<zroverlay::Label> m_textLabel;
  std::shared_ptr<zroverlay::Label> m_detailLabel;
  float m_barWidthRatio;
  Frames m_frames;
  StatusBarOrientation m_orientation = StatusBarOrientation::Portrait;
  GKAchievementHandlerDelegate* m_handlerDelegate = nullptr;  // not owned: the handler owns the banner
};

}  // namespace zrplugins
