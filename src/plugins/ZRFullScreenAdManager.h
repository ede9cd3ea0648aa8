// The full-screen advertisement manager: answers the scripts' "InterstitialAdDisplay" requests. Its timing comes
// from the provider list (ZRAdProviderList.h: the Documents copy, else the bundle's), chosen by weighted chance, or
// from the bundle's settings. With no provider attached, which is how the player runs, every request is answered
// at once, inside the scripts' call, with the event "interstitialAdDismiss". When "InterstitialAdProvidersFileURL"
// is set, a fresh list is fetched for the next launch; only a 2xx answer holding a list replaces the kept copy.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ZRAdProviderList.h"
#include "ZRFullscreenAdProvider.h"
#include "ZRPluginSupport.h"

namespace zrplugins {

extern const char* const ZRInterstitialAdDelaySecs;          // "InterstitialAdDelaySecs"
extern const char* const ZRInterstitialAdType;               // "InterstitialProvider"
extern const char* const ZRInterstitialAdProvidersFileURL;   // "InterstitialAdProvidersFileURL"

class ZRFullScreenAdManager : public zrshell::ZRPluginSupport, public ZRFullscreenAdProviderDelegate {
 public:
  static const char* pluginIdentifier() { return "fullscreenadmanager"; }

  explicit ZRFullScreenAdManager(zrshell::ZRGameViewController* controller);
  ~ZRFullScreenAdManager() override;

  void interstitialAdDisplay(zrshell::ZRGameViewController* controller, bool shouldDisplayAd, bool isStartOfGame);
  // Ends the interstitial: resumes the game when one was shown, then raises "interstitialAdDismiss".
  void interstitialDismiss();

  void adDidDisplay(ZRFullscreenAdProvider& provider) override;
  void adDismissed() override { interstitialDismiss(); }
  void adError(ZRFullscreenAdProvider& provider, const std::string& error) override;

  ZRFullscreenAdProvider* adProvider() const { return m_adProvider.get(); }
  void setAdProvider(std::unique_ptr<ZRFullscreenAdProvider> provider);
  bool showAtStart() const { return m_timing.showAtStart; }
  bool showBetweenScenes() const { return m_timing.showBetweenScenes; }
  double secsBetweenViews() const { return m_timing.secsBetweenViews; }
  bool adShown() const { return m_adShown; }
  const std::string& providerName() const { return m_providerName; }

  // The draw of the weighted choice (1 to 100) for managers made from now on; null: a random one.
  static void setPercentDraw(std::function<int()> draw);

 protected:
  void registerExternalFunctions() override;

 private:
  void readProviderList();
  void refreshProviderList();

  std::unique_ptr<ZRFullscreenAdProvider> m_adProvider;
  AdProviderTiming m_timing;
  bool m_adShown = false;
  std::optional<double> m_lastTimeAdShown;  // monotonic clock, so a clock set back cannot hold ads off
  std::string m_providerName;
  std::string m_documentsListPath;
};

}  // namespace zrplugins
