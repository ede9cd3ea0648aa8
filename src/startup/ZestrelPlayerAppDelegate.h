// The application's delegate: the player's start-up. At launch it reports to telemetry, makes the loading
// indicator and the game view controller (its view hidden), and, once that view has appeared, shows the start-up
// screen over it with the game loading behind; the game starts when both are done, in either order, and fades
// in. Afterwards it shows the indicator around scene loads, reports the application's life cycle to telemetry
// and answers the orientation questions of the controller and the plug-ins. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZRGameViewController.h"
#include "ZRLoadingSpinner.h"
#include "ZROrientationSupport.h"
#include "ZRReachability.h"
#include "ZRRoundedRectView.h"
#include "ZRStartUpViewController.h"

namespace zrtelemetry {
class TelemetryLifecycle;
}

namespace zrshell {

struct ZRAppDelegateServices {
  zrtelemetry::TelemetryLifecycle* telemetry = nullptr;  // null: nothing is reported
  GLSurfaceFactory makeSurface;
  std::vector<ZRPluginFactory> plugins;
  ZRShellServices shell = ZRShellServices::defaults();
  // How long the end of the run waits for telemetry sends under way.
  double telemetrySendSeconds = 5.0;
};

class ZestrelPlayerAppDelegate : public ZRGameViewControllerDelegate {
 public:
  // The telemetry of the main bundle (set first), shared by every run of the process.
  static zrtelemetry::TelemetryLifecycle& mainBundleTelemetry();
  // The "*.gameproj" files of `folder`, sorted by name; the game loaded is the last.
  static std::vector<std::string> gameProjects(const std::string& folder);

  explicit ZestrelPlayerAppDelegate(ZRAppDelegateServices services);
  // Tears the controller down, then reports the termination if nothing did, and waits for the sends under way.
  ~ZestrelPlayerAppDelegate() override;
  ZestrelPlayerAppDelegate(const ZestrelPlayerAppDelegate&) = delete;
  ZestrelPlayerAppDelegate& operator=(const ZestrelPlayerAppDelegate&) = delete;

  // The launch up to the window being shown: telemetry, the indicator, the controller (its view hidden), the
  // wait for that view. False, with the reason in *error, when no controller could be made.
  bool applicationDidFinishLaunching(std::string* error);
  // The window is shown: the controller's view appears, and with it the start-up screen.
  void makeKeyAndVisible();

  void startStartupView();
  void startupFinished() { startLoadingGame(); }
  void startLoadingGame();
  void gameLoadingFinished() { setGameReady(true); }
  void setIntroFinished(bool finished);
  void setGameReady(bool ready);
  bool introFinished() const { return m_introFinished; }
  bool gameReady() const { return m_gameReady; }
  bool gameStarted() const { return m_gameStarted; }
  void releaseStartUpController() { m_startUpViewController.reset(); }

  void gameLoadingWillStart(ZRGameViewController& controller) override;
  void gameLoadingWillEnd(ZRGameViewController& controller) override;
  void displayActivityIndicator(ZRGameViewController& controller);
  void hideActivityIndicator(ZRGameViewController& controller);
  bool isActiveIndicatorDisplayed() const { return m_isActiveIndicatorDisplayed; }
  // The indicator's 41-point square in the bottom-right corner of the main screen.
  static zroverlay::Rect activityIndicatorFrameForInterfaceOrientation(long long orientation);

  void applicationDidEnterBackground();
  void applicationWillEnterForeground();
  void applicationDidBecomeActive();
  void applicationWillTerminate();

  // All four orientations (30) when the game lists upside down, else all but it (26).
  int supportedInterfaceOrientationsForWindow() const;
  bool isGameOrientationSupported(long long orientation) const {
    return m_orientations.isGameOrientationSupported(orientation);
  }
  int getAnySupportedOrientation() const { return m_orientations.getAnySupportedOrientation(); }
  // The interface's orientation: the device's as it is held.
  int getInterfaceOrientation() const;

  ZRGameViewController* gameViewController() const { return m_gameViewController.get(); }
  ZRStartUpViewController* startUpViewController() const { return m_startUpViewController.get(); }
  ZRReachability* reachability() const { return m_reachability.get(); }
  const std::shared_ptr<ZRRoundedRectView>& roundedRectView() const { return m_roundedRectView; }
  const std::shared_ptr<ZRLoadingSpinner>& activityIndicator() const { return m_activityIndicator; }

 private:
  bool createGameViewController(std::string* error);
  void observeLifecycle();
  void stopObserving();
  void actuallyStartGame();
  void fadeInGameView();

  ZRAppDelegateServices m_services;
  ZROrientationSupport m_orientations;
  // Declared first, so that the views below go before the overlay (and its GL context) does.
  std::unique_ptr<ZRGameViewController> m_gameViewController;
  std::unique_ptr<ZRReachability> m_reachability;
  std::unique_ptr<ZRStartUpViewController> m_startUpViewController;
  std::shared_ptr<ZRRoundedRectView> m_roundedRectView;
  std::shared_ptr<ZRLoadingSpinner> m_activityIndicator;
  // Black over the game until it starts, then faded out: the game view's opacity.
  std::shared_ptr<zroverlay::View> m_gameViewCover;
  std::vector<zrplatform::NotificationCenter::Token> m_observers;
  zrplatform::NotificationCenter::Token m_appearedToken = 0;
  zrplatform::MainLoop::Id m_releaseTimer = 0;
  // Work queued for later holds this weakly: it does nothing once the delegate is gone.
  std::shared_ptr<ZestrelPlayerAppDelegate*> m_self;
  bool m_introFinished = false;
  bool m_gameReady = false;
  bool m_gameStarted = false;
  bool m_isActiveIndicatorDisplayed = false;
  bool m_launched = false;
  bool m_terminated = false;
};

}  // namespace zrshell
