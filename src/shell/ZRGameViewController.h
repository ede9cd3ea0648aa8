// The one controller that hosts the game: it creates the engine state and its game view, loads the game project
// and its first scene, and is the single place through which the shell and the plug-ins pause and resume the
// game. Main thread, except play(), pauseInitiatedBySystem() and stop(), which move themselves to the main queue
// when called from another thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "EAGLGameView.h"
#include "ZRGLSurface.h"
#include "ZRNotificationCenter.h"
#include "ZROverlay.h"
#include "ZROrientationSupport.h"
#include "ZRPluginManager.h"

namespace zrplatform {
class Application;
class MainLoop;
}

namespace zrshell {

class ZRGameViewController;

// Told about loading and the end of the game; every method is optional.
class ZRGameViewControllerDelegate {
 public:
  virtual ~ZRGameViewControllerDelegate() = default;
  virtual void gameDidFinishLoading(ZRGameViewController&) {}
  virtual void gameLoadingWillStart(ZRGameViewController&) {}
  virtual void gameLoadingWillEnd(ZRGameViewController&) {}
  virtual void gameDidStop(ZRGameViewController&) {}
  virtual void gameDidEnd(ZRGameViewController&) {}
};

// The platform services the controller and its view work with; the defaults are the process's own.
struct ZRShellServices {
  zrplatform::MainLoop* loop = nullptr;
  zrplatform::Application* application = nullptr;
  zrplatform::NotificationCenter* center = nullptr;
  static ZRShellServices defaults();
};

using GLSurfaceFactory = std::function<std::unique_ptr<GLSurface>(std::string* error)>;

class ZRGameViewController {
 public:
  // Creates the engine state over the main bundle (zrplatform::setMainBundle) and the drawing surface, sets
  // ZRShouldUseGLES2, then initialises the engine (its script runs and `initEngine` is called). `savePath` is
  // the save folder followed by "/", or null for none. Null, with the reason logged, when the bundle has no
  // folder or no engine state can be made.
  static std::unique_ptr<ZRGameViewController> initWithSavePath(const std::string* savePath,
                                                                GLSurfaceFactory makeSurface,
                                                                ZRShellServices services = ZRShellServices::defaults());
  ~ZRGameViewController();
  ZRGameViewController(const ZRGameViewController&) = delete;
  ZRGameViewController& operator=(const ZRGameViewController&) = delete;

  // The game view, made on first use; null when no drawing surface could be made (the reason in surfaceError()).
  EAGLGameView* gameView();
  const std::string& surfaceError() const { return m_surfaceError; }
  void viewDidAppear();
  void viewWillDisappear();
  bool readyToPlay();

  ZR_State* gameState() const { return m_state; }
  void setGameState(ZR_State* state) { m_state = state; }
  ZRGameViewControllerDelegate* delegate() const { return m_delegate; }
  void setDelegate(ZRGameViewControllerDelegate* delegate) { m_delegate = delegate; }
  // The overlay over the game view: the shell's and the plug-ins' screens, alerts and views (banners, the loading
  // indicator) are shown in it, modal screens with present() and dismiss(). Made on first use.
  zroverlay::Overlay& overlay();

  // The plug-ins, made by loadGameFromPath() once the game and its first scene are loaded; null before.
  ZRPluginManager* pluginManager() const { return m_pluginManager.get(); }
  // The plug-ins the next load makes, in creation order (none until set).
  void setPluginFactories(std::vector<ZRPluginFactory> factories) { m_pluginFactories = std::move(factories); }

  // Loads the project (empty: none) and its first scene, tells the scripts the screen size in points.
  void loadGameFromPath(const std::string& path);
  // Extracts the archive into its own folder and loads the first game project found there that holds an
  // "object.xml"; the loaded path, or nothing.
  std::optional<std::string> loadZippedGameFromPath(const std::string& archivePath);
  void resetAndReloadGame();
  // Lets the cross-promotion plug-in, when the list made one, offer the maker's other games.
  void showMoreGamesOnStartup();
  const std::string& currentGamePath() const { return m_currentGamePath; }

  void play();
  void pauseInitiatedBySystem(bool bySystem);
  void stop();
  void setVolume(float volume);

  void applicationWillResignActive();
  void applicationDidBecomeActive();
  void loadingWillStart();
  void loadingWillEnd();
  void gameDidEnd();

  int supportedInterfaceOrientations() const { return gameSupportedOrientationsMasks(); }
  int gameSupportedOrientationsMasks() const { return m_orientations.mask(); }
  bool shouldAutorotate() const { return true; }
  bool shouldAutorotateToInterfaceOrientation(long long orientation) const;
  long long preferredInterfaceOrientationForPresentation() const;
  void willRotateToInterfaceOrientation(long long orientation);
  long long lastOrientation() const { return m_lastOrientation; }
  long long interfaceOrientation() const { return m_interfaceOrientation; }
  void setOrientationValue(long long value) { m_gameOrientation = value; }

  void didReceiveMemoryWarning();

  // Registrations in place now (at most one each).
  bool observesWillResignActive() const { return m_resignToken != 0; }
  bool observesDidBecomeActive() const { return m_becomeToken != 0; }

 private:
  ZRGameViewController(ZRShellServices services, const std::string& resourcePath);
  // Off the main thread: queues `call` on the main queue, to run only if the controller still exists then.
  bool dispatchedToMainThread(std::function<void(ZRGameViewController&)> call);
  void observeWillResignActive();
  void removeObserver(zrplatform::NotificationCenter::Token& token);
  void deviceOrientationDidChange();

  ZRShellServices m_services;
  std::string m_resourcePath;
  ZR_State* m_state = nullptr;
  std::unique_ptr<GLSurface> m_surface;  // until the view takes it
  std::string m_surfaceError;
  std::unique_ptr<EAGLGameView> m_view;
  std::unique_ptr<zroverlay::Overlay> m_overlay;  // its textures live in the view's context
  std::vector<ZRPluginFactory> m_pluginFactories;
  std::unique_ptr<ZRPluginManager> m_pluginManager;
  std::string m_currentGamePath;
  bool m_inAppPurchaseStarted = false;
  long long m_gameOrientation = 0;
  long long m_lastOrientation = 4;
  long long m_interfaceOrientation = 1;
  ZRGameViewControllerDelegate* m_delegate = nullptr;
  ZROrientationSupport m_orientations;
  zrplatform::NotificationCenter::Token m_resignToken = 0;
  zrplatform::NotificationCenter::Token m_becomeToken = 0;
  zrplatform::NotificationCenter::Token m_memoryToken = 0;
  zrplatform::NotificationCenter::Token m_orientationToken = 0;
  // Queued calls hold this weakly, so a call queued from another thread never reaches a destroyed controller.
  std::shared_ptr<ZRGameViewController*> m_self;
};

}  // namespace zrshell
