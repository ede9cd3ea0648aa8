/*
 * Takes one banner at a time through four states. showBanner places it invisible (NoBanner), a
 * load fades it in (FadingIn, then Shown), and hideBanner either fades it out (FadingOut) or
 * removes it. removeBanner bumps m_placement, so a fade that ends after its banner was removed is
 * ignored. setAdProvider makes the plug-in the provider's delegate.
 */
#include "ZRBannerAdSupport.h"

#include "ZRBundle.h"
#include "ZREngine.h"
#include "ZRExternalFunctionTable.h"
#include "ZRGameViewController.h"
#include "ZRHouseBannerProvider.h"
#include "ZRPluginMetrics.h"

namespace zrplugins {

const char* const ZRGameBannerAdType = "BannerProvider";

ZRBannerAdSupport::ZRBannerAdSupport(zrshell::ZRGameViewController* controller, zrshell::ZRPluginManager&)
    : ZRPluginSupport(controller) {
  // Any other setting, or none at all, leaves the plug-in without a provider, and ShowBanner then
  // does nothing.
  if (zrplatform::mainBundleInfo().string(ZRGameBannerAdType) == ZRHouseBannerProviderName)
    setAdProvider(std::make_unique<ZRHouseBannerProvider>(controller->overlay(), zrplatform::mainBundlePath()));
}

ZRBannerAdSupport::~ZRBannerAdSupport() {
  // A reloaded game gets new plug-ins: the old banner leaves the game view with this one.
  if (m_bannerView) m_bannerView->removeFromParent();
  // The provider is destroyed after this body runs, so clearing the delegate here stops it from
  // calling back into the plug-in.
  if (m_adProvider) m_adProvider->setDelegate(nullptr);
}

void ZRBannerAdSupport::registerExternalFunctions() {
  auto& table = ZRExternalFunctionTable::externalFunctionTableForState(gameViewController()->gameState()->luaState);
  table.registerTarget<ZRBannerAdSupport, zrshell::ZRGameViewController>(
      sharedTarget(this), gameViewController(),
      {{"ShowBanner", &ZRBannerAdSupport::showBanner}, {"HideBanner", &ZRBannerAdSupport::hideBanner}});
}

void ZRBannerAdSupport::setAdProvider(std::unique_ptr<ZRBannerAdProvider> provider) {
  removeBanner();
  if (m_adProvider) m_adProvider->setDelegate(nullptr);
  m_adProvider = std::move(provider);
  if (m_adProvider) m_adProvider->setDelegate(this);
}

void ZRBannerAdSupport::showBanner(zrshell::ZRGameViewController* controller, int64_t format) {
  // A banner in any state other than NoBanner is removed first, so a second ShowBanner replaces
  // it.
  if (m_adAnimationState != NoBanner) removeBanner();
  if (!m_adProvider) return;
  zroverlay::ViewPtr banner = m_adProvider->generateBannerAdWithFormat(format);
  if (!banner) return;
  if (banner != m_bannerView) ++m_placement;
  m_bannerView = banner;
  banner->setOpacity(0.0f);
  controller->overlay().root().addChild(banner);
  // When the provider already reports a loaded advertisement, the fade-in starts now instead of
  // waiting for adDidLoad.
  if (m_adProvider->adLoaded()) adDidLoad();
}

void ZRBannerAdSupport::hideBanner(zrshell::ZRGameViewController*) {
  // Only a shown banner fades out. One that is still waiting, fading in or already fading out is
  // removed at once.
  if (m_adAnimationState == Shown)
    fade(0.0f, FadingOut);
  else
    removeBanner();
}

void ZRBannerAdSupport::adDidLoad() {
  // A load for a banner that is no longer placed shows nothing and counts nothing.
  if (!m_bannerView) return;
  // The banner fades in only from the waiting state. Later loads for a banner that is already
  // showing are still tagged but change nothing on screen.
  if (m_adAnimationState == NoBanner) fade(1.0f, FadingIn);
  tag("adShown");
}

void ZRBannerAdSupport::adLoadFailedWithError(const std::string&) {
  hideBanner(gameViewController());
  tag("adFailedToLoad");
}

void ZRBannerAdSupport::adClicked() {
  tag("adClicked");
  // m_pausedByMe keeps a second tap from pausing twice and lets adClickFinished resume only a
  // pause that this plug-in made.
  if (m_pausedByMe) return;
  m_pausedByMe = true;
  gameViewController()->pauseInitiatedBySystem(true);
}

void ZRBannerAdSupport::adClickFinished() {
  if (!m_pausedByMe) return;
  m_pausedByMe = false;
  gameViewController()->play();
}

bool ZRBannerAdSupport::isSupportedOrientation(long long orientation) {
  if (orientation < 1 || orientation > 4) return false;
  return (gameViewController()->supportedInterfaceOrientations() &
          zrshell::ZROrientationSupport::interfaceOrientationMaskForOrientation(static_cast<int>(orientation))) != 0;
}

long long ZRBannerAdSupport::getGameOrientation() {
  ZR_State* state = gameViewController()->gameState();
  return state ? ZR_GetInterfaceOrientation(state) : 6;
}

void ZRBannerAdSupport::fade(float opacity, int32_t state) {
  m_adAnimationState = state;
  zroverlay::Animation animation;
  animation.opacity = opacity;
  // weak_from_this stops the handler from calling into a destroyed plug-in. The placement captured
  // now is compared when the fade ends.
  animation.onEnd = [this, alive = weak_from_this(), placement = m_placement](bool) {
    if (!alive.expired()) animationEnded(placement);
  };
  m_bannerView->animate(std::move(animation));
}

void ZRBannerAdSupport::animationEnded(uint64_t placement) {
  // A stale end is ignored: if hideBanner ran during a fade-in, it removed the banner and bumped
  // m_placement.
  if (placement != m_placement) return;
  if (m_adAnimationState == FadingOut)
    removeBanner();
  else if (m_adAnimationState == FadingIn)
    m_adAnimationState = Shown;
}

void ZRBannerAdSupport::removeBanner() {
  if (m_bannerView) {
    ++m_placement;
    zroverlay::ViewPtr banner = std::move(m_bannerView);
    m_bannerView.reset();
    banner->removeFromParent();
    if (m_adProvider) m_adProvider->freeBannerAd();
  }
  m_adAnimationState = NoBanner;
}

void ZRBannerAdSupport::tag(const char* name) const {
  tagPluginEvent(name, {{"p", m_adProvider ? m_adProvider->bannerAdProviderIdentifier() : ""}});
}

}  // namespace zrplugins
