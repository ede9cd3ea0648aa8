/*
 * Builds and drives the hosted game. initWithSavePath makes the engine state, points its host
 * callbacks at the controller, makes the drawing surface and initialises the engine.
 * loadGameFromPath then loads a project and rebuilds the plug-ins, and gameView() makes the view
 * from the surface on first use. Work from other threads reaches the controller through the main
 * queue. The loading callbacks block until their method has run, while game end, finished loading
 * and the play, pause and stop dispatches are posted through the weak m_self and are dropped once
 * the controller is gone. Resigning active pauses the game and waits for becoming active, which
 * resumes it through play().
 */
#include "ZRGameViewController.h"

#include <lua.hpp>

#include <filesystem>
#include <future>
#include <set>

#include "SGRendererSwitch.h"
#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRDeviceProfile.h"
#include "ZRExternalFunctionTable.h"
#include "ZRLog.h"
#include "ZRMainLoop.h"
#include "ZRMainQueue.h"
#include "ZRScreenInfo.h"
#include "ZRShellNotifications.h"

namespace zrshell {

namespace {

// The cross-promotion plug-in's identifier; the shell knows it by name only.
constexpr const char* kCrossPromotionPluginIdentifier = "zestrelNetwork";

using Action = void (ZRGameViewController::*)();

// The two waiting host callbacks run the controller's method on the main thread before the script goes on.
void performOnMainThreadAndWait(void* userData, Action action) {
  // On the main thread the action runs at once, since posting and then waiting there would never
  // finish. Otherwise the caller blocks until the queued action has run, which keeps the promise
  // and controller captured by reference alive long enough.
  auto* controller = static_cast<ZRGameViewController*>(userData);
  if (zrplatform::isMainThread()) {
    (controller->*action)();
    return;
  }
  std::promise<void> done;
  zrplatform::mainQueue().post([&] {
    (controller->*action)();
    done.set_value();
  });
  done.get_future().wait();
}

void hostLoadingWillStart(void* userData) {
  performOnMainThreadAndWait(userData, &ZRGameViewController::loadingWillStart);
}
void hostLoadingWillEnd(void* userData) { performOnMainThreadAndWait(userData, &ZRGameViewController::loadingWillEnd); }

// The flushAssets lookup and call, inside one protected call: a manager whose `__index` raises cannot escape it.
int flushSharedAssets(lua_State* L) {
  // Anything but a table or userdata means there is no manager, and a nil flushAssets means
  // nothing to call. The manager goes in as the method's first argument, as a colon call would
  // pass it. Any Lua error is caught by the lua_pcall in didReceiveMemoryWarning.
  lua_getglobal(L, "sharedAssetManager");
  if (!lua_istable(L, -1) && !lua_isuserdata(L, -1)) return 0;
  lua_getfield(L, -1, "flushAssets");
  if (lua_isnil(L, -1)) return 0;
  lua_pushvalue(L, -2);
  lua_call(L, 1, 0);
  return 0;
}

}  // namespace

ZRShellServices ZRShellServices::defaults() {
  return {&zrplatform::mainLoop(), &zrplatform::sharedApplication(), &zrplatform::defaultCenter()};
}

// m_self is the only shared owner of a pointer to this controller. Queued calls hold it weakly,
// and the destructor resets it before anything else.
ZRGameViewController::ZRGameViewController(ZRShellServices services, const std::string& resourcePath)
    : m_services(services),
      m_resourcePath(resourcePath),
      m_orientations(ZROrientationSupport::fromInfo(zrplatform::mainBundleInfo())),
      m_self(std::make_shared<ZRGameViewController*>(this)) {
  // The interface starts in the orientation it is presented in; only a turn away from it rotates it.
  m_interfaceOrientation = preferredInterfaceOrientationForPresentation();
}

std::unique_ptr<ZRGameViewController> ZRGameViewController::initWithSavePath(const std::string* savePath,
                                                                             GLSurfaceFactory makeSurface,
                                                                             ZRShellServices services) {
  const std::string& resourcePath = zrplatform::mainBundlePath();
  std::error_code ec;
  // A missing path, or one that is not a folder, ends creation before any engine state exists.
  if (resourcePath.empty() || !std::filesystem::is_directory(resourcePath, ec)) {
    LOGI("ZRGameViewController: file %s not found in app bundle", resourcePath.c_str());
    return nullptr;
  }
  ZR_State* state = ZR_NewState();
  if (!state) {
    LOGI("ZRGameViewController: could not create game state");
    return nullptr;
  }
  std::unique_ptr<ZRGameViewController> controller(new ZRGameViewController(services, resourcePath));
  controller->m_state = state;
  state->callbacks.loadingWillStart = hostLoadingWillStart;
  state->callbacks.loadingWillEnd = hostLoadingWillEnd;
  // Unlike the loading callbacks, game end does not wait. It posts through a weak handle, so an
  // end that reaches the queue after the controller is destroyed is dropped.
  state->callbacks.gameDidEnd = [](void* userData) {
    std::weak_ptr<ZRGameViewController*> self = static_cast<ZRGameViewController*>(userData)->m_self;
    zrplatform::mainQueue().post([self] {
      if (auto alive = self.lock()) (*alive)->gameDidEnd();
    });
  };
  // The controller's raw pointer is the user data of all three host callbacks, which is why the
  // destructor clears the callbacks before it destroys the state.
  state->callbacks.userData = controller.get();
  state->callbacks.callExternalFunction = callExternalFunction;
  state->callbacks.externalFunctionUserData = nullptr;

  // The context exists and the renderer switch is set before the engine script runs, so scenes that the script
  // builds in `initEngine` take the ES 2.0 manager and draw in the only context there is.
  controller->m_surface = makeSurface ? makeSurface(&controller->m_surfaceError) : nullptr;
  // The switch is only ever set here, never cleared, so without a surface it keeps whatever value
  // it had.
  if (controller->m_surface) ZRShouldUseGLES2 = true;
  ZR_Init(state, resourcePath.c_str(), savePath ? savePath->c_str() : nullptr);

  // These observers capture the raw pointer; the destructor removes them before any other teardown
  // of the game.
  controller->m_memoryToken = services.center->addObserver(
      zrplatform::ZRApplicationDidReceiveMemoryWarningNotification, nullptr,
      [raw = controller.get()](const zrplatform::Notification&) { raw->didReceiveMemoryWarning(); });
  controller->m_orientationToken = services.center->addObserver(
      zrplatform::ZRDeviceOrientationDidChangeNotification, nullptr,
      [raw = controller.get()](const zrplatform::Notification&) { raw->deviceOrientationDidChange(); });
  return controller;
}

// Order matters here. m_self goes first, so queued calls become no-ops. The observers go next,
// then the plug-ins. The context is made current for the scripts' shutdown, and the overlay is
// detached before it is freed. The callbacks are cleared so the state cannot reach this controller
// while it is destroyed.
ZRGameViewController::~ZRGameViewController() {
  m_self.reset();
  for (auto* token : {&m_resignToken, &m_becomeToken, &m_memoryToken, &m_orientationToken}) removeObserver(*token);
  m_pluginManager.reset();
  // The scripts' shutdown may delete scenes and textures: their context must still be there and current.
  if (m_view)
    m_view->surface().makeCurrent();
  else if (m_surface)
    m_surface->makeCurrent();
  if (m_view) m_view->setOverlay(nullptr);
  m_overlay.reset();
  if (m_state) {
    m_state->callbacks = ZRCallbackInfo{};
    ZRExternalFunctionTable::destroyExternalFunctionTableForState(m_state->luaState);
    ZR_DestroyState(m_state);
    // The view was given the state pointer when it was made, so it is told to forget it after the
    // state is gone, and only then is the view destroyed.
    if (m_view) m_view->forgetGameState();
  }
  m_view.reset();
}

EAGLGameView* ZRGameViewController::gameView() {
  // The surface moves into the view on the first call, leaving m_surface null. When no surface was
  // ever made, this returns null on every call.
  if (!m_view && m_surface) {
    m_view = std::make_unique<EAGLGameView>(std::move(m_surface), m_state, zrplatform::mainBundleInfo(),
                                            *m_services.loop, *m_services.application);
    m_view->setOverlay(&overlay());
  }
  return m_view.get();
}

zroverlay::Overlay& ZRGameViewController::overlay() {
  if (!m_overlay) m_overlay = std::make_unique<zroverlay::Overlay>();
  return *m_overlay;
}

void ZRGameViewController::viewDidAppear() {
  if (EAGLGameView* view = gameView()) view->setDirty(true);
  m_services.center->post(ZRGameViewControllerAppeared, this);
}

void ZRGameViewController::viewWillDisappear() { m_lastOrientation = preferredInterfaceOrientationForPresentation(); }

bool ZRGameViewController::readyToPlay() {
  EAGLGameView* view = gameView();
  return view && view->hasPlayedFirstFrame();
}

void ZRGameViewController::loadGameFromPath(const std::string& path) {
  m_currentGamePath = path;
  // An empty path reaches the engine as null, so no project is loaded.
  ZR_LoadGame(m_state, path.empty() ? nullptr : path.c_str());
  ZR_LoadInitialScene(m_state);
  // Each load makes a new manager from the current factories, after the first scene is loaded,
  // replacing and destroying any earlier one.
  m_pluginManager = std::make_unique<ZRPluginManager>(m_pluginFactories);
  m_pluginManager->loadPluginsForGameViewController(this);
  const zrplatform::ZRScreenInfo& screen = zrplatform::mainScreen();
  ZR_SetScreenSize(m_state, static_cast<int32_t>(screen.width), static_cast<int32_t>(screen.height));
  if (EAGLGameView* view = gameView()) view->configureContentScaleFactor();
  // The delegate hears of the finished load after the current main-queue task, and only if the
  // controller and a delegate still exist by then.
  if (m_delegate) {
    std::weak_ptr<ZRGameViewController*> self = m_self;
    zrplatform::mainQueue().post([self] {
      if (auto alive = self.lock())
        if ((*alive)->m_delegate) (*alive)->m_delegate->gameDidFinishLoading(**alive);
    });
  }
}

std::optional<std::string> ZRGameViewController::loadZippedGameFromPath(const std::string& archivePath) {
  namespace fs = std::filesystem;
  // A path with no folder part extracts to and searches ".".
  const fs::path folder = fs::path(archivePath).parent_path();
  // Into the archive's own folder, named outright: the process's working folder is never changed for it.
  ZR_ExtractGameAtPathTo(archivePath.c_str(), folder.empty() ? "." : folder.c_str());
  std::set<std::string> projects;
  std::error_code ec;
  // A folder that cannot be listed puts its error in ec and leaves the set empty, so nothing
  // loads.
  for (const auto& entry : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec))
    if (entry.path().extension() == ".gameproj") projects.insert(entry.path().string());
  if (projects.empty()) return std::nullopt;
  // The set is sorted, so the first project by path is used. If that one lacks object.xml nothing
  // loads, even when another project has one.
  const std::string objectPath = *projects.begin() + "/object.xml";
  if (!fs::exists(objectPath, ec)) return std::nullopt;
  loadGameFromPath(objectPath);
  return objectPath;
}

// Reloads the last path given, an empty one included.
void ZRGameViewController::resetAndReloadGame() { loadGameFromPath(m_currentGamePath); }

// On the main thread this gives false and the caller does the work itself. Otherwise the call is
// posted and the caller returns at once, and the call later re-enters the same method on the main
// thread.
bool ZRGameViewController::dispatchedToMainThread(std::function<void(ZRGameViewController&)> call) {
  if (zrplatform::isMainThread()) return false;
  std::weak_ptr<ZRGameViewController*> self = m_self;
  zrplatform::mainQueue().post([self, call = std::move(call)] {
    if (auto alive = self.lock()) call(**alive);
  });
  return true;
}

void ZRGameViewController::showMoreGamesOnStartup() {
  if (!m_pluginManager) return;
  // Nothing happens before a game is loaded, or when no plug-in answers to the identifier.
  if (auto plugin = m_pluginManager->pluginForIndentifier(kCrossPromotionPluginIdentifier)) plugin->showMoreGamesOnStartup();
}

void ZRGameViewController::play() {
  if (dispatchedToMainThread([](ZRGameViewController& c) { c.play(); })) return;
  // Re-registers for resign-active, which pausing removed; the token check keeps it to one
  // registration.
  observeWillResignActive();
  EAGLGameView* view = gameView();
  if (view) view->play();
  // The game's orientation is passed with 0 here, while a rotation after the first frame passes 1.
  ZR_SetDeviceOrientation(m_state, UItoZRDeviceOrientation(preferredInterfaceOrientationForPresentation()), 0);
  if (view) view->setUserInteractionEnabled(true);
}

void ZRGameViewController::pauseInitiatedBySystem(bool bySystem) {
  if (dispatchedToMainThread([bySystem](ZRGameViewController& c) { c.pauseInitiatedBySystem(bySystem); })) return;
  // A paused game stops listening for resign-active, so only a later play() arms the system pause
  // again.
  removeObserver(m_resignToken);
  if (EAGLGameView* view = gameView()) view->pauseInitiatedBySystem(bySystem);
}

void ZRGameViewController::stop() {
  if (dispatchedToMainThread([](ZRGameViewController& c) { c.stop(); })) return;
  removeObserver(m_resignToken);
  if (EAGLGameView* view = gameView()) view->stop();
  if (m_delegate) m_delegate->gameDidStop(*this);
}

void ZRGameViewController::setVolume(float volume) { ZR_SetVolume(m_state, volume); }

void ZRGameViewController::observeWillResignActive() {
  if (m_resignToken) return;
  m_resignToken = m_services.center->addObserver(zrplatform::ZRApplicationWillResignActiveNotification, nullptr,
                                                 [this](const zrplatform::Notification&) { applicationWillResignActive(); });
}

void ZRGameViewController::removeObserver(zrplatform::NotificationCenter::Token& token) {
  if (!token) return;
  m_services.center->removeObserver(token);
  token = 0;
}

// Pauses, waits once for becoming active, lets the device sleep again and tells the scripts
// through AppHibernateStart. applicationDidBecomeActive undoes each step and calls play(), which
// registers for resign-active again.
void ZRGameViewController::applicationWillResignActive() {
  pauseInitiatedBySystem(true);
  if (!m_becomeToken)
    m_becomeToken = m_services.center->addObserver(zrplatform::ZRApplicationDidBecomeActiveNotification, nullptr,
                                                   [this](const zrplatform::Notification&) { applicationDidBecomeActive(); });
  removeObserver(m_resignToken);
  m_services.application->setIdleTimerDisabled(false);
  ZR_RaiseExternalEvent(m_state, "AppHibernateStart", nullptr, 0);
}

void ZRGameViewController::applicationDidBecomeActive() {
  ZR_RaiseExternalEvent(m_state, "AppHibernateResume", nullptr, 0);
  removeObserver(m_becomeToken);
  // The idle timer stays off while the game plays.
  m_services.application->setIdleTimerDisabled(true);
  play();
}

// While the engine loads, animation stops and touches are ignored; play() is what enables touches
// again.
void ZRGameViewController::loadingWillStart() {
  if (EAGLGameView* view = gameView()) {
    view->stopAnimation();
    view->setLoading(true);
    view->setUserInteractionEnabled(false);
  }
  if (m_delegate) m_delegate->gameLoadingWillStart(*this);
}

void ZRGameViewController::loadingWillEnd() {
  if (EAGLGameView* view = gameView()) view->startAnimation();
  if (m_delegate) m_delegate->gameLoadingWillEnd(*this);
}

void ZRGameViewController::gameDidEnd() {
  if (m_delegate) m_delegate->gameDidEnd(*this);
}

bool ZRGameViewController::shouldAutorotateToInterfaceOrientation(long long orientation) const {
  return m_orientations.isGameOrientationSupported(orientation);
}

long long ZRGameViewController::preferredInterfaceOrientationForPresentation() const {
  const int device = zrplatform::currentDevice().orientation;
  // Prefers the device's own orientation, then the one kept from the last disappearance or
  // rotation, then any orientation the game supports.
  if (m_orientations.isGameOrientationSupported(device)) return device;
  if (m_orientations.isGameOrientationSupported(m_lastOrientation)) return m_lastOrientation;
  return m_orientations.getAnySupportedOrientation();
}

void ZRGameViewController::willRotateToInterfaceOrientation(long long orientation) {
  m_interfaceOrientation = orientation;
  EAGLGameView* view = gameView();
  // Before the first frame only the interface orientation changes. The engine and
  // m_lastOrientation are updated once the view has played a frame.
  if (view && view->hasPlayedFirstFrame()) {
    m_lastOrientation = orientation;
    ZR_SetDeviceOrientation(m_state, UItoZRDeviceOrientation(orientation), 1);
  }
  if (view) view->setDirty(true);
}

// The interface rotates when the device turns to another orientation the game supports; a turn to one it does not
// support leaves the interface where it is, so turning back to it is no rotation either.
void ZRGameViewController::deviceOrientationDidChange() {
  const int orientation = zrplatform::currentDevice().orientation;
  if (orientation != m_interfaceOrientation && shouldAutorotateToInterfaceOrientation(orientation))
    willRotateToInterfaceOrientation(orientation);
}

void ZRGameViewController::didReceiveMemoryWarning() {
  if (!m_state || !m_state->luaState) return;
  lua_State* L = m_state->luaState;
  // Restoring the saved top drops whatever the protected call left behind, its error message
  // included, so a failed flush is silently ignored.
  const int top = lua_gettop(L);
  lua_pushcfunction(L, flushSharedAssets);
  lua_pcall(L, 0, 0, 0);
  lua_settop(L, top);
}

}  // namespace zrshell
