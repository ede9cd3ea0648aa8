// The cross-promotion client: fetches the maker's feed of other games, keeps it and the icons in the cache
// folder, decides by the feed's percentage whether to show the icon bar, shows it, follows a tapped game's
// referral link to the store and opens the store's address outside the player, and tags what was shown, tapped
// and dismissed as metrics events. No plug-in list creates it; it is made like any plug-in.
//
// Settings (Info.plist texts): "ZRAdServerDomain" (the feed's host; empty: no fetch), "ZRAppID",
// "StartupProvider" and "MoregamesProvider" (the client acts for "zestrelNetwork"), "ZRStoreWebDomain" (where a
// referral walk stops) and "ZRDefaultIconImage" (a bundle image for icons that cannot be had).
// Main thread, except updateAdsFromServer and setImage, which move themselves there.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "TallyraRecords.h"
#include "ZRIconSwitcherViewController.h"
#include "ZRPluginSupport.h"
#include "ZRZestrelNetworkCache.h"
#include "ZRZestrelNetworkDataParser.h"

namespace zrcrosspromo {

extern const char* const ZRAdServerDomainPlistKey;    // "ZRAdServerDomain"
extern const char* const ZRStoreWebDomainPlistKey;    // "ZRStoreWebDomain"
extern const char* const ZRDefaultIconImagePlistKey;  // "ZRDefaultIconImage"
extern const char* const ZRStartUpAdType;             // "StartupProvider"
extern const char* const ZRMoreGamesAdType;           // "MoregamesProvider"

// What the client works with; the defaults are the process's own.
struct ZRZestrelNetworkServices {
  std::string feedScheme = "https";
  // A whole number from 0 to 99, drawn for the throttle.
  std::function<unsigned()> draw;
  // Tags a metrics event.
  std::function<void(const std::string& name, const zrtelemetry::Attributes& attributes)> tag;
};

class ZRZestrelNetworkSupport : public zrshell::ZRPluginSupport, public ZRIconSwitcherViewControllerDelegate {
 public:
  static const char* pluginIdentifier() { return "zestrelNetwork"; }

  // Loads the default icon and starts the feed request.
  explicit ZRZestrelNetworkSupport(zrshell::ZRGameViewController* controller,
                                   ZRZestrelNetworkServices services = {});
  ~ZRZestrelNetworkSupport() override;

  // True when the settings name a start-up provider and the feed's host.
  bool isZestrelNetworkAvailable() const;
  // At launch: shows the bar from the cached feed (no pause), or once the feed arrives when none is cached.
  void showMoreGamesOnStartup() override;
  // On request: the cached feed, a new fetch, and the bar with the game paused.
  void showMoreGames();
  // Shows the bar when none is up, the feed has games and the throttle allows it; pauses first when asked.
  void showMoreGamesAndPause(bool pause);
  // Starts the feed request; an earlier one still under way is dropped. Any thread.
  void updateAdsFromServer();
  // Makes `body` the feed (nothing when it does not decode) and caches a good one; false for a bad one.
  bool parseServerData(const std::string& body);
  // Builds the bar from the feed; false when the feed has no games.
  bool populateUI();
  std::string adCacheDirectory() const { return m_cache.directory(); }
  bool saveFeedToCache() const;
  void restoreFeedFromCache();
  // Follows the link to the store and opens where it leads.
  void openReferralURL(const std::string& url);
  void sendIconAnalytics(const ZRIconSwitcherItem& item, unsigned slot, unsigned page, int reason);

  // The feed's address for the settings of the main bundle.
  std::string feedURL() const;
  std::optional<ZRFeed> adData() const;
  const std::shared_ptr<ZRIconSwitcherViewController>& moreGamesVC() const { return m_moreGamesVC; }
  bool needsAdDataOnLaunch() const { return m_needsAdDataOnLaunch; }

  void iconSwitcherDidDismiss(ZRIconSwitcherViewController& bar, int reason) override;
  void iconSwitcherReceivedTapOn(ZRIconSwitcherViewController& bar, const ZRIconSwitcherItem& item, unsigned slot,
                                 unsigned page) override;
  void iconsDidDisplay(const std::vector<ZRIconSwitcherItem>& items, unsigned startingSlot, unsigned page) override;

 private:
  void setAdData(std::optional<ZRFeed> feed);
  void feedAnswered(unsigned long long request, bool received, const std::string& body);
  // The icon for an entry: from the cache, else fetched into the bar later; the default icon meanwhile on error.
  std::shared_ptr<zroverlay::Image> iconFor(const std::string& iconURL, size_t index);
  void iconArrived(const std::weak_ptr<ZRIconSwitcherViewController>& bar, size_t index, const std::string& path,
                   const std::string& body);

  ZRZestrelNetworkServices m_services;
  ZRZestrelNetworkDataParser m_dataParser;
  ZRZestrelNetworkCache m_cache;
  mutable std::mutex m_adDataMutex;
  std::optional<ZRFeed> m_adData;
  std::shared_ptr<ZRIconSwitcherViewController> m_moreGamesVC;
  std::shared_ptr<zroverlay::Image> m_defaultIconImage;
  std::string m_platformSpecificTargetURLTagName = "url";
  unsigned long long m_feedRequest = 0;  // the feed request whose answer counts
  unsigned m_iconDownloads = 0;          // icon requests under way
  bool m_needsAdDataOnLaunch = false;
  bool m_pausedByMe = false;  // the bar up now paused the game
  // Answers that arrive later hold this weakly, so none reaches a destroyed client.
  std::shared_ptr<ZRZestrelNetworkSupport*> m_self = std::make_shared<ZRZestrelNetworkSupport*>(this);
};

}  // namespace zrcrosspromo
