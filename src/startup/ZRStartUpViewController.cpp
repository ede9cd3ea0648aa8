/*
 * Runs the start-up screen. The constructor reads the provider settings from the info list and
 * builds a black screen holding the image view, a hidden content background and a hidden activity
 * indicator. loadStartScreen then shows the launch image, posts ZRIntroScreenFinished and starts a
 * timer of kStartUpScreenSeconds. When the timer fires, or a provider's screen is dismissed or
 * fails, loadEndScreen starts the indicator and calls done, which runs the intro callback at most
 * once under a mutex.
 */
#include "ZRStartUpViewController.h"

#include <numbers>

#include "ZRLog.h"
#include "ZRPropertyList.h"
#include "ZRStartupTimer.h"

namespace zrshell {

const char* const ZRIntroScreenFinished = "ZRIntroScreenFinished";
const char* const ZRStartUpAdType = "StartupProvider";
const char* const ZRMoreGamesButtonPos = "ZRStartupOrientation";

namespace {

constexpr float kProgressSide = 37.0f;
constexpr float kProgressBottomMargin = 40.0f;

}  // namespace

ZRStartUpViewController::ZRStartUpViewController(const zrplatform::PropertyList& info, const LaunchScreenFacts& facts,
                                                 const std::string& bundleFolder, std::function<void()> introFinished,
                                                 zrplatform::MainLoop& loop, zrplatform::NotificationCenter& center)
    : m_loop(loop),
      m_center(center),
      m_facts(facts),
      m_bundleFolder(bundleFolder),
      m_introFinished(std::move(introFinished)) {
  m_adProviderName = info.string(ZRStartUpAdType).value_or("");
  m_configurationIsValid = configureForProvider(info, m_adProviderName);

  const zroverlay::Rect screen{0, 0, static_cast<float>(facts.width), static_cast<float>(facts.height)};
  m_view = std::make_shared<zroverlay::View>(screen);
  m_view->setBackgroundColor(zroverlay::Color::black());
  m_imageView = std::make_shared<zroverlay::View>(screen);
  m_contentBackgroundView = std::make_shared<zroverlay::View>(screen);
  m_contentBackgroundView->setBackgroundColor(zroverlay::Color::black());
  // Centred near the bottom: on a 320×480 screen the 37-point square sits at x = (320 − 37) / 2 =
  // 141.5 and y = 480 − 40 − 37 = 403.
  m_progressLoadingView = std::make_shared<zroverlay::ActivityIndicator>(
      zroverlay::Rect{(screen.width - kProgressSide) * 0.5f, screen.height - kProgressBottomMargin - kProgressSide,
                      kProgressSide, kProgressSide});
  m_view->addChild(m_imageView);
  m_view->addChild(m_contentBackgroundView);
  m_view->addChild(m_progressLoadingView);

  m_progressLoadingView->setHidden(true);
  m_contentBackgroundView->setHidden(true);
  m_imageView->setHidden(false);
  m_showMoreGamesIsVisible = false;
  m_bdoneWithStartup = false;
  // Without a valid provider configuration, the orientation stays 0.
  if (m_configurationIsValid) configureOrientation(info);
  loadStartScreen();
}

ZRStartUpViewController::~ZRStartUpViewController() {
  // Cancelling the pending timer keeps its callback, which holds this, from running after
  // destruction.
  if (m_timer) m_loop.cancelTimer(m_timer);
}

bool ZRStartUpViewController::configureForProvider(const zrplatform::PropertyList& info, const std::string& provider) {
  // Only the presence of the two keys is checked.
  if (provider == "playhaven") return info.has("ZRGamePH_Token") && info.has("ZRGamePH_Secret");
  return provider == "zestrelNetwork";
}

void ZRStartUpViewController::configureOrientation(const zrplatform::PropertyList& info) {
  const std::string name = info.string(ZRMoreGamesButtonPos).value_or("");
  // Any other name, or none, gives 4, the same value as the left-landscape name.
  if (name == "UIInterfaceOrientationLandscapeRight") m_orientation = 3;
  else if (name == "UIInterfaceOrientationLandscapeLeft") m_orientation = 4;
  else if (name == "UIInterfaceOrientationPortrait") m_orientation = 1;
  else m_orientation = 4;
}

void ZRStartUpViewController::loadStartScreen() {
  // The image controller must exist before updateImageViewBounds and placeImageView run, since
  // both use it.
  m_imageViewController = std::make_unique<ZRLoadingImageViewController>(m_facts, m_bundleFolder);
  m_imageView->addChild(m_imageViewController->view());
  placeImageView(updateImageViewBounds());
  m_center.post(ZRIntroScreenFinished, this);
  loadContent();
}

void ZRStartUpViewController::loadContent() {
  m_timer = afterDelay(m_loop, kStartUpScreenSeconds, [this] {
    // Zeroed as the timer fires, so the destructor does not cancel a timer that has already run.
    m_timer = 0;
    loadEndScreen();
  });
}

void ZRStartUpViewController::loadEndScreen() {
  // A provider screen that is showing holds the end back; adDismissed clears the flag and calls
  // this again.
  if (isDone() || m_showMoreGamesIsVisible) return;
  if (m_adProviderName == "playhaven") {
    m_contentBackgroundView->setHidden(true);
    placeImageView(updateImageViewBounds());
  }
  m_progressLoadingView->startAnimating();
  done();
}

void ZRStartUpViewController::adDismissed() {
  m_showMoreGamesIsVisible = false;
  loadEndScreen();
}

void ZRStartUpViewController::done() {
  {
    std::lock_guard lock(m_doneMutex);
    if (m_bdoneWithStartup) return;
    m_bdoneWithStartup = true;
  }
  // The callback runs after the lock is released, so it can call isDone without deadlocking on the
  // non-recursive mutex.
  if (m_introFinished) m_introFinished();
}

bool ZRStartUpViewController::isDone() const {
  std::lock_guard lock(m_doneMutex);
  return m_bdoneWithStartup;
}

zroverlay::Rect ZRStartUpViewController::updateImageViewBounds() {
  const float w = static_cast<float>(m_facts.width);
  const float h = static_cast<float>(m_facts.height);
  const bool pad = m_facts.idiom == zrplatform::DeviceIdiom::Pad;
  zroverlay::Rect frame{0, 0, w, h};
  if (m_imageViewController->portraitOrientationSupport()) {
    if (pad) LOGI("ipad Updated image view frame Ipad or iphone 6 plus %f , %f ", frame.width, frame.height);
    else LOGI("Updated image view frame  portraitOrientationSupport %f , %f ", frame.width, frame.height);
    return frame;
  }
  // A landscape image keeps the screen's frame when a phone is held upright or a pad sideways;
  // otherwise width and height swap, so a 768×1024 pad gives 1024×768.
  if (pad ? w >= h : w <= h) {
    LOGI("Updated image view frame landscape no flip %f , %f ", frame.width, frame.height);
    return frame;
  }
  frame = {0, 0, h, w};
  LOGI("Updated image view frame landscape fliped %f , %f ", frame.width, frame.height);
  return frame;
}

void ZRStartUpViewController::placeImageView(const zroverlay::Rect& frame) {
  const zroverlay::Rect screen = m_view->bounds();
  m_imageView->setFrame({(screen.width - frame.width) * 0.5f, (screen.height - frame.height) * 0.5f, frame.width,
                         frame.height});
  // Continuing that pad example: a 1024×768 frame on a 768×1024 screen counts as turned, is placed
  // at (−128, 128), and is rotated by −quarter for interface orientation 3 and +quarter otherwise.
  const bool turned = (frame.width > frame.height) != (screen.width > screen.height);
  const float quarter = std::numbers::pi_v<float> * 0.5f;
  m_imageView->setRotation(!turned ? 0.0f : m_facts.interfaceOrientation == 3 ? -quarter : quarter);
  // The image fills the turned view's own bounds.
  if (auto& image = m_imageViewController->view()) image->setFrame(m_imageView->bounds());
}

int ZRStartUpViewController::supportedInterfaceOrientations() const {
  // Phones always return 2, whatever the image.
  if (m_facts.idiom != zrplatform::DeviceIdiom::Pad) return 2;
  return m_imageViewController->supportedInterfaceOrientations();
}

}  // namespace zrshell
