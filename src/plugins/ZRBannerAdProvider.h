// Where banners come from: a provider hands the banner plug-in a view for a format code and tells it, through the
// delegate, when an advertisement has loaded or failed to, and when the player starts and ends a banner action.
#pragma once

#include <cstdint>
#include <string>

#include "ZROverlayView.h"

namespace zrplugins {

// The plug-in's side; every callback is optional.
class ZRBannerAdProviderDelegate {
 public:
  virtual ~ZRBannerAdProviderDelegate() = default;
  virtual void adDidLoad() {}
  virtual void adLoadFailedWithError(const std::string& /*error*/) {}
  virtual void adClicked() {}
  virtual void adClickFinished() {}
  // Interface orientations: 1 portrait, 2 upside down, 3 landscape right, 4 landscape left.
  virtual bool isSupportedOrientation(long long /*orientation*/) { return false; }
  virtual long long getGameOrientation() { return 6; }
};

class ZRBannerAdProvider {
 public:
  virtual ~ZRBannerAdProvider() = default;

  ZRBannerAdProviderDelegate* delegate() const { return m_delegate; }
  void setDelegate(ZRBannerAdProviderDelegate* delegate) { m_delegate = delegate; }  // not owned
  // True when the banner handed out already shows a loaded advertisement.
  bool adLoaded() const { return m_adLoaded; }

  // The provider's name in the metrics.
  virtual const char* bannerAdProviderIdentifier() const { return "bannerAd"; }
  // The banner for `format` (ZRBannerHelper.h), or null when the provider has none for it.
  virtual zroverlay::ViewPtr generateBannerAdWithFormat(int64_t /*format*/) { return nullptr; }
  // The plug-in has taken the banner out of the game view: let go of it.
  virtual void freeBannerAd() {}

 protected:
  bool m_adLoaded = false;

 private:
  ZRBannerAdProviderDelegate* m_delegate = nullptr;
};

}  // namespace zrplugins
