// The start-up screen: the launch image for at least 5.0 s while the game loads behind it, then a progress wheel,
// and word to the application delegate that it is done. Shown as a modal screen of the game view's overlay.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ZRLoadingImageViewController.h"
#include "ZRMainLoop.h"
#include "ZRNotificationCenter.h"
#include "ZROverlayIndicator.h"
#include "ZROverlayView.h"

namespace zrplatform {
class PropertyList;
}

namespace zrshell {

extern const char* const ZRIntroScreenFinished;
extern const char* const ZRStartUpAdType;       // "StartupProvider"
extern const char* const ZRMoreGamesButtonPos;  // "ZRStartupOrientation"

inline constexpr double kStartUpScreenSeconds = 5.0;

class ZRStartUpViewController {
 public:
  // `introFinished` is called once, when the screen is done. The screen's views are made and its time starts at
  // once (the view has loaded).
  ZRStartUpViewController(const zrplatform::PropertyList& info, const LaunchScreenFacts& facts,
                          const std::string& bundleFolder, std::function<void()> introFinished,
                          zrplatform::MainLoop& loop, zrplatform::NotificationCenter& center);
  ~ZRStartUpViewController();
  ZRStartUpViewController(const ZRStartUpViewController&) = delete;
  ZRStartUpViewController& operator=(const ZRStartUpViewController&) = delete;

  // Whether a start-up provider's settings are usable: "playhaven" with both of its keys, or "zestrelNetwork".
  // Only the keys' presence is looked at; their values are never read into the log.
  static bool configureForProvider(const zrplatform::PropertyList& info, const std::string& provider);
  bool configurationIsValid() const { return m_configurationIsValid; }
  long long orientation() const { return m_orientation; }

  // The whole screen, to be presented over the game.
  const zroverlay::ViewPtr& view() const { return m_view; }
  const std::shared_ptr<zroverlay::View>& imageView() const { return m_imageView; }
  const std::shared_ptr<zroverlay::ActivityIndicator>& progressLoadingView() const { return m_progressLoadingView; }
  const std::shared_ptr<zroverlay::View>& contentBackgroundView() const { return m_contentBackgroundView; }
  ZRLoadingImageViewController& imageViewController() { return *m_imageViewController; }

  // The end of the start-up time: shows the progress wheel and finishes, unless already done or a provider's
  // screen is up.
  void loadEndScreen();
  // Reports the end once, whichever paths reach it (any thread).
  void done();
  bool isDone() const;
  // The loading image's frame in the screen's portrait-held coordinates, logged.
  zroverlay::Rect updateImageViewBounds();

  // A provider's screen over the start-up screen: the end waits until it is dismissed or fails.
  void showMoreGamesView() { m_showMoreGamesIsVisible = true; }
  void adDidDisplay() {}
  void adDismissed();
  void adError() { loadEndScreen(); }

  // Phones keep the screen upright (2); pads turn it as the launch image allows.
  int supportedInterfaceOrientations() const;

 private:
  void configureOrientation(const zrplatform::PropertyList& info);
  void loadStartScreen();
  void loadContent();
  // Places the image view: its frame centred on the screen, turned a quarter when its shape is not the screen's.
  void placeImageView(const zroverlay::Rect& frame);

  zrplatform::MainLoop& m_loop;
  zrplatform::NotificationCenter& m_center;
  LaunchScreenFacts m_facts;
  std::string m_bundleFolder;
  std::function<void()> m_introFinished;
  std::string m_adProviderName;
  bool m_configurationIsValid = false;
  long long m_orientation = 0;
  bool m_showMoreGamesIsVisible = false;
  zroverlay::ViewPtr m_view;
  std::shared_ptr<zroverlay::View> m_imageView;
  std::shared_ptr<zroverlay::ActivityIndicator> m_progressLoadingView;
  std::shared_ptr<zroverlay::View> m_contentBackgroundView;
  std::unique_ptr<ZRLoadingImageViewController> m_imageViewController;
  zrplatform::MainLoop::Id m_timer = 0;
  mutable std::mutex m_doneMutex;
  bool m_bdoneWithStartup = false;
};

}  // namespace zrshell
