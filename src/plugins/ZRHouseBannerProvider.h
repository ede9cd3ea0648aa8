// The player's own banner provider: it shows the house banners its bundle lists (ZRHouseBannerList.h) on a red
// strip (fitted inside it), 320 × 50 points in portrait and 480 × 32 in landscape (the window wider than
// tall), one after another.
// A tap opens the banner's address outside the player; the banner action ends when the window has the focus
// again, when the application goes to the background, or at once when the address could not be opened.
// Advertisements load on the main queue after the banner is handed out, so the banner stays invisible until then;
// a bundle without a usable list, or a picture that cannot be read, makes each load fail.
#pragma once

#include <memory>
#include <string>

#include "ZRBannerAdProvider.h"
#include "ZRHouseBannerList.h"
#include "ZRNotificationCenter.h"
#include "ZROverlay.h"

namespace zrplugins {

// The name "BannerProvider" selects this provider with.
extern const char* const ZRHouseBannerProviderName;  // "iad"

class ZRHouseBannerProvider : public ZRBannerAdProvider {
 public:
  // Reads the list of the bundle at `bundlePath`; lays banners out in `overlay`.
  ZRHouseBannerProvider(zroverlay::Overlay& overlay, std::string bundlePath,
                        zrplatform::NotificationCenter& center = zrplatform::defaultCenter());
  ~ZRHouseBannerProvider() override;

  const char* bannerAdProviderIdentifier() const override { return ZRHouseBannerProviderName; }
  // Null for vertical formats. The first call makes the banner (at the bottom when the format's position is 1,
  // else at the top) and starts loading; later calls hand out the same banner, laid out as it was.
  zroverlay::ViewPtr generateBannerAdWithFormat(int64_t format) override;
  void freeBannerAd() override;

  const std::shared_ptr<zroverlay::Button>& bannerView() const { return m_banner; }
  bool actionInProgress() const { return m_actionInProgress; }
  // The banner shown last (an index into the list) and the address a tap opens; empty before the first load.
  size_t currentBannerIndex() const { return m_index; }
  const std::string& currentURL() const { return m_url; }

 private:
  void scheduleLoad(size_t index, double delay);
  void load(size_t index);
  void bannerTapped();
  void finishAction();
  void observe();
  void stopObserving();

  zroverlay::Overlay& m_overlay;
  std::string m_bundlePath;
  zrplatform::NotificationCenter& m_center;
  HouseBannerList m_list;
  std::string m_listError;  // why the list is unusable, when it is
  std::shared_ptr<zroverlay::Button> m_banner;
  std::shared_ptr<zroverlay::ImageView> m_picture;  // the banner's, fitted inside it
  size_t m_index = 0;
  std::string m_url;
  bool m_actionInProgress = false;
  // Loads queued for one banner carry its number; freeing the banner or the provider makes them stale.
  uint64_t m_bannerNumber = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  zrplatform::NotificationCenter::Token m_hibernateToken = 0;
  zrplatform::NotificationCenter::Token m_activeToken = 0;
};

}  // namespace zrplugins
