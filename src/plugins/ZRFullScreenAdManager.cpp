/*
 * Builds the manager's timing and provider name when it is made, then decides for each scripts'
 * request whether to show a full-screen advertisement. The constructor reads the bundle's delay
 * and works out the Documents list path. It reads a list, which is the Documents copy when it
 * exists and the bundle's otherwise, then starts a fetch that only rewrites the Documents copy.
 * interstitialAdDisplay checks the timing flags, the delay, the provider and reachability. When
 * nothing is shown it ends the request at once through interstitialDismiss, which the provider's
 * adDismissed also reaches when a shown advertisement closes. m_adShown links the two paths.
 */
#include "ZRFullScreenAdManager.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "ZRBundle.h"
#include "ZRClock.h"
#include "ZREngine.h"
#include "ZRExternalFunctionTable.h"
#include "ZRFileReplace.h"
#include "ZRGameViewController.h"
#include "ZRLog.h"
#include "ZRPluginMetrics.h"
#include "ZRReachability.h"
#include "ZRUrlLoader.h"

namespace zrplugins {

const char* const ZRInterstitialAdDelaySecs = "InterstitialAdDelaySecs";
const char* const ZRInterstitialAdType = "InterstitialProvider";
const char* const ZRInterstitialAdProvidersFileURL = "InterstitialAdProvidersFileURL";

namespace {

// A list names a few providers and their weights.
constexpr size_t kMaxProviderListBytes = 64 << 10;

// A function-local static, so the draw set by setPercentDraw is shared by every manager and exists
// before any of them is built; empty means the random engine below is used.
std::function<int()>& percentDraw() {
  static std::function<int()> draw;
  return draw;
}

// A set draw's result is returned as it is; without one, a uniform integer from 1 to 100
// inclusive, from an engine seeded once on first use.
int drawPercent() {
  if (percentDraw()) return percentDraw()();
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 100)(engine);
}

// Nothing only when the file cannot be opened; an empty file gives an empty string, not nothing.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace

void ZRFullScreenAdManager::setPercentDraw(std::function<int()> draw) { percentDraw() = std::move(draw); }

ZRFullScreenAdManager::ZRFullScreenAdManager(zrshell::ZRGameViewController* controller) : ZRPluginSupport(controller) {
  // A missing setting gives 0, so any later request is due as soon as the monotonic clock has
  // moved past the last show.
  m_timing.secsBetweenViews = zrplatform::mainBundleInfo().real(ZRInterstitialAdDelaySecs).value_or(0.0);
  const std::string documents = zrplatform::documentsDirectory(zrplatform::mainBundleIdentifier());
  // With no Documents directory the path stays empty: readProviderList goes straight to the bundle
  // copy and refreshProviderList fetches nothing.
  if (!documents.empty()) m_documentsListPath = documents + "/" + ZRAdProviderListFileName;
  // The list is read before the fetch starts, so this launch uses the copy already on disk and a
  // fetched one waits for the next launch.
  readProviderList();
  refreshProviderList();
}

ZRFullScreenAdManager::~ZRFullScreenAdManager() {
  // The provider member is destroyed right after this body; its delegate pointer is cleared first
  // so it no longer points at this manager.
  if (m_adProvider) m_adProvider->setDelegate(nullptr);
}

void ZRFullScreenAdManager::registerExternalFunctions() {
  auto& table = ZRExternalFunctionTable::externalFunctionTableForState(gameViewController()->gameState()->luaState);
  table.registerTarget<ZRFullScreenAdManager, zrshell::ZRGameViewController>(
      sharedTarget(this), gameViewController(),
      {{"InterstitialAdDisplay", &ZRFullScreenAdManager::interstitialAdDisplay}});
}

void ZRFullScreenAdManager::readProviderList() {
  std::optional<std::string> bytes;
  std::error_code ec;
  // The Documents copy wins when it exists; an error from the exists check counts as missing, so
  // the bundle copy is read instead.
  if (!m_documentsListPath.empty() && std::filesystem::exists(m_documentsListPath, ec))
    bytes = readFile(m_documentsListPath);
  else
    bytes = readFile(zrplatform::mainBundlePath() + "/" + ZRAdProviderListFileName);
  // A file that cannot be read skips the parse and counts as Unreadable; otherwise one draw from 1
  // to 100 picks a provider by weight, writing its name and timing.
  const AdProviderListResult result =
      bytes ? chooseAdProvider(*bytes, drawPercent(), &m_providerName, &m_timing) : AdProviderListResult::Unreadable;
  // Any other result is final, whatever it wrote; only Unreadable and NoProviders fall through to
  // the bundle's settings.
  if (result != AdProviderListResult::Unreadable && result != AdProviderListResult::NoProviders) return;
  // With no "InterstitialProvider" setting, nothing more changes here; with one, advertisements
  // show between scenes but not at the start.
  if (auto fallback = zrplatform::mainBundleInfo().string(ZRInterstitialAdType)) {
    m_providerName = *fallback;
    m_timing.showAtStart = false;
    m_timing.showBetweenScenes = true;
  }
}

void ZRFullScreenAdManager::refreshProviderList() {
  auto url = zrplatform::mainBundleInfo().string(ZRInterstitialAdProvidersFileURL);
  if (m_documentsListPath.empty() || !url || url->empty()) return;
  zrplatform::UrlRequest request;
  request.url = *url;
  request.maxBodyBytes = kMaxProviderListBytes;
  // Captures the path by value, not this, so an answer that arrives after the manager is gone
  // touches nothing of it.
  zrplatform::loadUrl(std::move(request), [path = m_documentsListPath](zrplatform::UrlResponse response) {
    // Only a received answer with status 200 to 299 whose body passes isAdProviderList is kept; a
    // 304, for one, is logged and dropped.
    if (!response.received || response.status < 200 || response.status > 299 ||
        !isAdProviderList(response.body)) {
      LOGI("Advertisement providers: the fetched list is not kept (status %ld)", response.status);
      return;
    }
    std::string error;
    if (zrplatform::replaceFile(path, response.body, &error))
      LOGI("Advertisement providers: a fresh list is kept for the next launch");
    else
      LOGI("Advertisement providers: %s", error.c_str());
  });
}

void ZRFullScreenAdManager::setAdProvider(std::unique_ptr<ZRFullscreenAdProvider> provider) {
  // The outgoing provider is detached first; a null provider leaves none attached, and every
  // request is then answered at once.
  if (m_adProvider) m_adProvider->setDelegate(nullptr);
  m_adProvider = std::move(provider);
  if (m_adProvider) m_adProvider->setDelegate(this);
}

void ZRFullScreenAdManager::interstitialAdDisplay(zrshell::ZRGameViewController* controller, bool shouldDisplayAd,
                                                  bool isStartOfGame) {
  const bool allowed = isStartOfGame ? m_timing.showAtStart : m_timing.showBetweenScenes;
  const double now = zrplatform::clock::monotonic();
  // Due when nothing has been shown yet or strictly more than secsBetweenViews have passed: with
  // 30 seconds and a show at 100, a request at 130 is held off and one at 130.5 is due.
  const bool due = !m_lastTimeAdShown || now - *m_lastTimeAdShown > m_timing.secsBetweenViews;
  // Every condition must hold, and m_adShown blocks a second show while one is up; a reachability
  // status of 0 also blocks showing.
  if (!m_adShown && allowed && shouldDisplayAd && due && m_adProvider && m_adProvider->enabled() &&
      zrshell::ZRReachability::reachabilityForInternetConnection()->currentReachabilityStatus() != 0) {
    // Recorded before the show, so the delay counts from the request, not from when the
    // advertisement closes.
    m_lastTimeAdShown = now;
    m_adShown = true;
    // The game is paused before the provider is asked to show; interstitialDismiss resumes it with
    // play().
    controller->pauseInitiatedBySystem(false);
    m_adProvider->showFullScreenAd(this);
  }
  // With nothing shown, the scripts get their dismiss event inside this call. If an earlier
  // advertisement is still up, nothing happens here and its own dismissal answers.
  if (!m_adShown) interstitialDismiss();
}

void ZRFullScreenAdManager::interstitialDismiss() {
  // Only a shown advertisement resumes the game; the event below is raised either way, when a game
  // state exists.
  if (m_adShown) {
    m_adShown = false;
    gameViewController()->play();
  }
  if (ZR_State* state = gameViewController()->gameState())
    ZR_RaiseExternalEvent(state, "interstitialAdDismiss", nullptr, 0);
}

void ZRFullScreenAdManager::adDidDisplay(ZRFullscreenAdProvider& provider) {
  tagPluginEvent("adShownFullscreen", {{"p", provider.fullscreenAdProviderIdentifier()}});
}

// Like adDidDisplay, only tags a plug-in event with the provider's identifier; the error text is
// not used.
void ZRFullScreenAdManager::adError(ZRFullscreenAdProvider& provider, const std::string&) {
  tagPluginEvent("adFailedToLoad", {{"p", provider.fullscreenAdProviderIdentifier()}});
}

}  // namespace zrplugins
