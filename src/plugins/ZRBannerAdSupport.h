// The banner plug-in: the scripts show and hide an advertisement banner over the game ("ShowBanner" with a format
// code, "HideBanner"). The banner comes from the provider the bundle's "BannerProvider" setting names ("iad": the
// house banners); it stays invisible until its first advertisement loads, then fades in, and fades out when hidden.
// Loads, load failures and banner taps are tagged in the metrics with the provider's name; a tap pauses the game
// (a system pause) until the provider reports the banner action finished.
#pragma once

#include <cstdint>
#include <memory>

#include "ZRBannerAdProvider.h"
#include "ZRPluginSupport.h"
#include "ZROverlayView.h"

namespace zrplugins {

extern const char* const ZRGameBannerAdType;  // "BannerProvider"

class ZRBannerAdSupport : public zrshell::ZRPluginSupport, public ZRBannerAdProviderDelegate {
 public:
  static const char* pluginIdentifier() { return "bannerAd"; }

  enum AnimationState : int32_t { FadingIn = 0, FadingOut = 1, Shown = 2, NoBanner = 3 };

  // The manager is not used.
  ZRBannerAdSupport(zrshell::ZRGameViewController* controller, zrshell::ZRPluginManager& manager);
  ~ZRBannerAdSupport() override;

  void showBanner(zrshell::ZRGameViewController* controller, int64_t format);
  void hideBanner(zrshell::ZRGameViewController* controller);

  void adDidLoad() override;
  void adLoadFailedWithError(const std::string& error) override;
  void adClicked() override;
  void adClickFinished() override;
  bool isSupportedOrientation(long long orientation) override;
  long long getGameOrientation() override;

  ZRBannerAdProvider* adProvider() const { return m_adProvider.get(); }
  // Replaces the provider (null: none).
  void setAdProvider(std::unique_ptr<ZRBannerAdProvider> provider);
  const zroverlay::ViewPtr& bannerView() const { return m_bannerView; }
  int32_t adAnimationState() const { return m_adAnimationState; }

 protected:
  void registerExternalFunctions() override;

 private:
  void fade(float opacity, int32_t state);
  void animationEnded(uint64_t placement);
  void removeBanner();
  void tag(const char* name) const;

  std::unique_ptr<ZRBannerAdProvider> m_adProvider;
  zroverlay::ViewPtr m_bannerView;
  int32_t m_adAnimationState = NoBanner;
  // Counts the banners placed: a fade's end that belongs to a banner since removed changes nothing.
  uint64_t m_placement = 0;
  bool m_pausedByMe = false;
};

}  // namespace zrplugins
