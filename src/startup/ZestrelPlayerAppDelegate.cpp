/*
 * Drives the player's launch through two gates. Launch builds the loading indicator, the game view
 * controller and a black cover over the game view, then waits for the controller's appeared
 * notification to present the start-up screen. The first drawn frame of that screen starts the
 * game load on the main queue. The intro's end (setIntroFinished) and the load's end
 * (setGameReady) may come in either order; whichever comes second calls actuallyStartGame, which
 * dismisses the screen, fades out the cover and starts play. Queued callbacks hold m_self weakly,
 * and life-cycle notifications are forwarded to telemetry until termination removes their
 * observers.
 */
#include "ZestrelPlayerAppDelegate.h"

#include <filesystem>
#include <set>

#include "TelemetryLifecycle.h"
#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRLog.h"
#include "ZRMainQueue.h"
#include "ZRProvisioningProfile.h"
#include "ZRScreenInfo.h"
#include "ZRShellNotifications.h"
#include "ZRStartupTimer.h"

namespace zrshell {

namespace {

constexpr float kIndicatorSide = 41.0f;
constexpr double kIndicatorDrawSeconds = 0.1;
constexpr double kReleaseStartUpSeconds = 1.0;
constexpr double kFadeInSeconds = zroverlay::kDefaultAnimationDuration;  // the "fadeInGameView" animation
constexpr int kAllOrientationsMask = 30;
constexpr int kAllButUpsideDownMask = 26;

// Maps the main bundle's profile type to a telemetry kind: no profile gives None, type 0 gives
// Development, type 1 gives AdHoc, and any other value gives Store.
zrtelemetry::ProfileKind mainBundleProfileKind() {
  auto profile = ZRProvisioningProfile::mainBundleProfile();
  if (!profile) return zrtelemetry::ProfileKind::None;
  switch (profile->type()) {
    case 0: return zrtelemetry::ProfileKind::Development;
    case 1: return zrtelemetry::ProfileKind::AdHoc;
    default: return zrtelemetry::ProfileKind::Store;
  }
}

}  // namespace

zrtelemetry::TelemetryLifecycle& ZestrelPlayerAppDelegate::mainBundleTelemetry() {
  return zrtelemetry::TelemetryLifecycle::forMainBundle(mainBundleProfileKind());
}

// Collects paths into a std::set, which sorts them by full path and drops duplicates. For example,
// a.gameproj and b.gameproj give [.../a.gameproj, .../b.gameproj], and startLoadingGame loads b.
// The extension match is exact and case-sensitive, so a file ending in .GAMEPROJ is not found.
std::vector<std::string> ZestrelPlayerAppDelegate::gameProjects(const std::string& folder) {
  std::set<std::string> projects;
  std::error_code ec;
  // The error_code overload makes a folder that cannot be opened yield an empty list rather than
  // throw an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".gameproj") projects.insert(entry.path().string());
  return {projects.begin(), projects.end()};
}

// m_self holds a pointer to this delegate, so callbacks can capture a weak_ptr to it and check,
// when they run, whether the delegate still exists.
ZestrelPlayerAppDelegate::ZestrelPlayerAppDelegate(ZRAppDelegateServices services)
    : m_services(std::move(services)),
      m_orientations(ZROrientationSupport::fromInfo(zrplatform::mainBundleInfo())),
      m_self(std::make_shared<ZestrelPlayerAppDelegate*>(this)) {}

ZestrelPlayerAppDelegate::~ZestrelPlayerAppDelegate() {
  // Reset first, so that callbacks queued with a weak handle from m_self find it expired and do
  // nothing while the members below are torn down.
  m_self.reset();
  // A release timer that already fired has set m_releaseTimer back to 0, so only a pending timer
  // is cancelled. The appeared token is zeroed the same way once it has been used.
  if (m_releaseTimer) m_services.shell.loop->cancelTimer(m_releaseTimer);
  if (m_appearedToken) m_services.shell.center->removeObserver(m_appearedToken);
  m_startUpViewController.reset();
  m_roundedRectView.reset();
  m_activityIndicator.reset();
  m_gameViewCover.reset();
  m_reachability.reset();
  m_gameViewController.reset();
  // A delegate that never launched registered no observers and reported nothing to telemetry, so
  // there is nothing to end.
  if (!m_launched) return;
  // Reports the termination only if the notification has not already done so, then blocks for up
  // to telemetrySendSeconds while sends under way finish.
  if (!m_terminated) applicationWillTerminate();
  if (m_services.telemetry) m_services.telemetry->finishSending(m_services.telemetrySendSeconds);
}

bool ZestrelPlayerAppDelegate::applicationDidFinishLaunching(std::string* error) {
  // Set first, so the destructor ends telemetry even when launch fails below.
  m_launched = true;
  // The first-launch default, the analytics events and the metrics session, in the order telemetry wants them.
  if (m_services.telemetry) m_services.telemetry->launched();

  // The frame function ignores its orientation argument, so the 1 here only fills the parameter.
  m_roundedRectView = std::make_shared<ZRRoundedRectView>(activityIndicatorFrameForInterfaceOrientation(1));
  m_roundedRectView->setRectColor(zroverlay::Color::black(0.5f));
  m_roundedRectView->setStrokeColor(zroverlay::Color::black(0.5f));
  // The spinner's 37-point square sits one point in from the top-left corner of the 41-point
  // rounded rectangle.
  m_activityIndicator = std::make_shared<ZRLoadingSpinner>(zroverlay::Rect{1, 1, 37, 37});
  m_roundedRectView->addChild(m_activityIndicator);

  // Headless, the GL driver is loading on another thread until the controller's context is made.
  ZRLoadingImageViewController::readImageAhead(LaunchScreenFacts::current(m_orientations),
                                               zrplatform::mainBundlePath());
  // On failure, the indicator and the telemetry launch stay as they are, and error holds the
  // reason.
  if (!createGameViewController(error)) return false;
  // The game view stays hidden (under black) until the game starts.
  m_gameViewCover = std::make_shared<zroverlay::View>();
  m_gameViewCover->setBackgroundColor(zroverlay::Color::black());
  const zrplatform::ZRScreenInfo& screen = zrplatform::mainScreen();
  m_gameViewCover->setFrame({0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)});
  // The cover is a child of the controller's overlay root, so it draws above the game until
  // fadeInGameView removes it.
  m_gameViewController->overlay().root().addChild(m_gameViewCover);

  // The appeared observer calls startStartupView through a weak handle, and that method removes
  // the observer the first time it runs.
  std::weak_ptr<ZestrelPlayerAppDelegate*> self = m_self;
  m_appearedToken = m_services.shell.center->addObserver(ZRGameViewControllerAppeared, nullptr,
                                                         [self](const zrplatform::Notification&) {
                                                           if (auto alive = self.lock()) (*alive)->startStartupView();
                                                         });
  observeLifecycle();
  return true;
}

// error must not be null, because both failure paths write to it. The save path is the bundle's
// documents directory with a trailing slash added.
bool ZestrelPlayerAppDelegate::createGameViewController(std::string* error) {
  const std::string bundleId = zrplatform::mainBundleIdentifier();
  const std::string savePath = zrplatform::documentsDirectory(bundleId) + "/";
  m_gameViewController = ZRGameViewController::initWithSavePath(&savePath, m_services.makeSurface, m_services.shell);
  if (!m_gameViewController) {
    *error = "could not create the engine state";
    return false;
  }
  m_gameViewController->setDelegate(this);
  m_gameViewController->setPluginFactories(m_services.plugins);
  // A controller without a game view has no GL context, and its surface error is appended to the
  // reason.
  if (!m_gameViewController->gameView()) {
    *error = "no OpenGL ES 2.0 context (" + m_gameViewController->surfaceError() + ")";
    return false;
  }
  return true;
}

void ZestrelPlayerAppDelegate::makeKeyAndVisible() {
  if (m_gameViewController) m_gameViewController->viewDidAppear();
}

void ZestrelPlayerAppDelegate::startStartupView() {
  // Once only: later appearances of the view (after a rotation, say) show no start-up screen.
  m_services.shell.center->removeObserver(m_appearedToken);
  // Zeroed so the destructor does not remove the same token a second time.
  m_appearedToken = 0;
  zroverlay::Overlay& overlay = m_gameViewController->overlay();
  std::weak_ptr<ZestrelPlayerAppDelegate*> self = m_self;
  // The intro's end is the first gate: its callback calls setIntroFinished(true) through the weak
  // handle.
  m_startUpViewController = std::make_unique<ZRStartUpViewController>(
      zrplatform::mainBundleInfo(), LaunchScreenFacts::current(m_orientations), zrplatform::mainBundlePath(),
      [self] {
        if (auto alive = self.lock()) (*alive)->setIntroFinished(true);
      },
      *m_services.shell.loop, *m_services.shell.center);
  // The screen is up once a frame showing it has been presented (the first tick only sets up the framebuffer):
  // the load then runs behind it rather than before its first frame.
  overlay.present(m_startUpViewController->view(), false, [self, &overlay] {
    overlay.whenNextDrawn([self] {
      // Posted to the main queue instead of running inside the draw callback, so the blocking load
      // starts from the queue.
      zrplatform::mainQueue().post([self] {
        if (auto alive = self.lock()) (*alive)->startupFinished();
      });
    });
  });
}

void ZestrelPlayerAppDelegate::startLoadingGame() {
  // Picks the last project by name. With no projects, path stays empty and is still passed to
  // loadGameFromPath after the error is logged.
  const std::vector<std::string> projects = gameProjects(zrplatform::mainBundlePath());
  const std::string path = projects.empty() ? std::string() : projects.back();
  if (projects.empty()) LOGE("zrplayer", "the bundle has no game project (no \"gameproj\" resource)");
  if (projects.size() > 1)
    LOGE("zrplayer", "the bundle holds %zu game projects; the last by name, %s, is loaded", projects.size(),
         path.c_str());
  std::weak_ptr<ZestrelPlayerAppDelegate*> self = m_self;
  // Behind the start-up screen, on the main thread: the screen's own timer waits while the load runs.
  zrplatform::mainQueue().post([self, path] {
    auto alive = self.lock();
    if (!alive) return;
    (*alive)->m_gameViewController->loadGameFromPath(path);
    if ((alive = self.lock())) (*alive)->gameLoadingFinished();
  });
}

// This is the second gate: the game starts here only when the intro has already ended.
void ZestrelPlayerAppDelegate::setGameReady(bool ready) {
  m_gameReady = ready;
  if (ready && m_introFinished) actuallyStartGame();
}

void ZestrelPlayerAppDelegate::setIntroFinished(bool finished) {
  m_introFinished = finished;
  // When the intro ends after the load, the game starts here and the more-games screen is shown.
  // When the load ends last, setGameReady starts the game without that call.
  if (finished && m_gameReady) {
    actuallyStartGame();
    m_gameViewController->showMoreGamesOnStartup();
  }
}

void ZestrelPlayerAppDelegate::actuallyStartGame() {
  // Guards against a second start, for example when setIntroFinished(true) is called again after
  // both gates have passed.
  if (m_gameStarted) return;
  m_gameStarted = true;
  // The start-up controller is dismissed now but kept alive until the release timer fires a second
  // later.
  if (m_startUpViewController) m_gameViewController->overlay().dismiss(m_startUpViewController->view(), false);
  fadeInGameView();
  m_gameViewController->play();

  // Reachability is watched only from the game's start. Its first state is posted at once, so
  // listeners do not have to wait for a change.
  m_reachability = ZRReachability::reachabilityForInternetConnection();
  if (m_reachability) {
    m_reachability->startNotifier();
    m_services.shell.center->post(ZRNetworkReachabilityChangedNotification, m_reachability.get());
  }
  if (m_services.telemetry) m_services.telemetry->gameStarted();

  std::weak_ptr<ZestrelPlayerAppDelegate*> self = m_self;
  // The timer callback clears m_releaseTimer, so the destructor does not cancel a timer that has
  // already run.
  m_releaseTimer = afterDelay(*m_services.shell.loop, kReleaseStartUpSeconds, [self] {
    if (auto alive = self.lock()) {
      (*alive)->m_releaseTimer = 0;
      (*alive)->releaseStartUpController();
    }
  });
}

void ZestrelPlayerAppDelegate::fadeInGameView() {
  // With no cover, because launch failed before making it, there is nothing to fade.
  if (!m_gameViewCover) return;
  std::weak_ptr<zroverlay::View> cover = m_gameViewCover;
  zroverlay::Animation fade;
  fade.opacity = 0.0f;
  fade.duration = kFadeInSeconds;
  // The cover is captured weakly, so the callback does nothing if the cover is already gone when
  // the animation ends.
  fade.onEnd = [cover](bool) {
    if (auto view = cover.lock()) view->removeFromParent();
  };
  m_gameViewCover->animate(fade);
}

void ZestrelPlayerAppDelegate::gameLoadingWillStart(ZRGameViewController& controller) {
  displayActivityIndicator(controller);
  // Lets the indicator be drawn before the load holds the main thread.
  m_services.shell.loop->runNested(kIndicatorDrawSeconds);
}

void ZestrelPlayerAppDelegate::gameLoadingWillEnd(ZRGameViewController& controller) {
  hideActivityIndicator(controller);
  // Listeners hear of the scene change only after the indicator has been taken down.
  m_services.shell.center->post(ZRSceneDidChangeNotification);
}

void ZestrelPlayerAppDelegate::displayActivityIndicator(ZRGameViewController& controller) {
  // A second call while the indicator is shown, or a call before launch has made the view, does
  // nothing.
  if (m_isActiveIndicatorDisplayed || !m_roundedRectView) return;
  m_roundedRectView->setFrame(activityIndicatorFrameForInterfaceOrientation(controller.interfaceOrientation()));
  controller.overlay().root().addChild(m_roundedRectView);
  m_activityIndicator->startAnimating();
  m_isActiveIndicatorDisplayed = true;
}

void ZestrelPlayerAppDelegate::hideActivityIndicator(ZRGameViewController&) {
  // Returns early when the indicator is not shown, so the spinner and view are only touched after
  // displayActivityIndicator has run.
  if (!m_isActiveIndicatorDisplayed) return;
  m_activityIndicator->stopAnimating();
  m_roundedRectView->removeFromParent();
  m_isActiveIndicatorDisplayed = false;
}

zroverlay::Rect ZestrelPlayerAppDelegate::activityIndicatorFrameForInterfaceOrientation(long long) {
  // The main screen's bounds follow the interface's orientation, so the orientation changes nothing here.
  const zrplatform::ZRScreenInfo& screen = zrplatform::mainScreen();
  // For example, a 320 x 480 screen gives {279, 439, 41, 41}.
  return {static_cast<float>(screen.width) - kIndicatorSide, static_cast<float>(screen.height) - kIndicatorSide,
          kIndicatorSide, kIndicatorSide};
}

void ZestrelPlayerAppDelegate::observeLifecycle() {
  zrplatform::NotificationCenter& center = *m_services.shell.center;
  // Each observer captures this directly. stopObserving removes all of them at termination, which
  // the destructor runs for any launched delegate.
  auto observe = [&](const char* name, void (ZestrelPlayerAppDelegate::*handler)()) {
    m_observers.push_back(
        center.addObserver(name, nullptr, [this, handler](const zrplatform::Notification&) { (this->*handler)(); }));
  };
  observe(zrplatform::ZRApplicationDidEnterBackgroundNotification,
          &ZestrelPlayerAppDelegate::applicationDidEnterBackground);
  observe(zrplatform::ZRApplicationWillEnterForegroundNotification,
          &ZestrelPlayerAppDelegate::applicationWillEnterForeground);
  observe(zrplatform::ZRApplicationDidBecomeActiveNotification, &ZestrelPlayerAppDelegate::applicationDidBecomeActive);
  observe(zrplatform::ZRApplicationWillTerminateNotification, &ZestrelPlayerAppDelegate::applicationWillTerminate);
}

void ZestrelPlayerAppDelegate::stopObserving() {
  for (auto token : m_observers) m_services.shell.center->removeObserver(token);
  m_observers.clear();
}

void ZestrelPlayerAppDelegate::applicationDidEnterBackground() {
  // The hibernation notice is posted before telemetry is told of the background.
  m_services.shell.center->post(ZRAppWillHibernate);
  if (m_services.telemetry) m_services.telemetry->enteredBackground();
}

void ZestrelPlayerAppDelegate::applicationWillEnterForeground() {
  if (m_services.telemetry) m_services.telemetry->enteringForeground();
  if (m_gameViewController) m_gameViewController->showMoreGamesOnStartup();
}

void ZestrelPlayerAppDelegate::applicationDidBecomeActive() {
  // The telemetry reports "playGame" again only once the game has started (both gates passed).
  if (m_gameReady && m_introFinished && m_services.telemetry) m_services.telemetry->becameActive();
}

void ZestrelPlayerAppDelegate::applicationWillTerminate() {
  // Runs only once, because both the notification and the destructor may call it.
  if (m_terminated) return;
  m_terminated = true;
  if (m_services.telemetry) m_services.telemetry->terminating();
  stopObserving();
}

int ZestrelPlayerAppDelegate::supportedInterfaceOrientationsForWindow() const {
  // Returns one of two whole masks, and the game's support for upside down alone decides which
  // one.
  return m_orientations.isGameOrientationSupported(zrplatform::kDeviceOrientationPortraitUpsideDown)
             ? kAllOrientationsMask
             : kAllButUpsideDownMask;
}

int ZestrelPlayerAppDelegate::getInterfaceOrientation() const { return zrplatform::currentDevice().orientation; }

}  // namespace zrshell
