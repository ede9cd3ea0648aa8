/*
 * Drives the cross-promotion bar. The constructor starts a feed fetch, feedAnswered accepts only
 * the newest answer, and parseServerData decodes the feed, stores it under a mutex and writes it
 * to the cache. The show paths build an icon bar from whatever feed is held at that moment. Icons
 * come from the cache or from downloads capped at one bar's worth, and a download reaches a bar
 * only while that bar is still the current one. Asynchronous answers hold m_self weakly, so none
 * that arrives after destruction is acted on, and the delegate methods tag metrics events and
 * resume a game this client paused.
 */
#include "ZRZestrelNetworkSupport.h"

#include <cstdio>
#include <filesystem>
#include <random>

#include "TallyraSession.h"
#include "ZRAnalytics.h"
#include "ZRAppKey.h"
#include "ZRBundle.h"
#include "ZRDeviceFacts.h"
#include "ZRGameViewController.h"
#include "ZRLog.h"
#include "ZRMainLoop.h"
#include "ZRMainQueue.h"
#include "ZRReferralLink.h"
#include "ZRURLOpener.h"
#include "ZRUrlLoader.h"
#include "ZRUrlText.h"

namespace zrcrosspromo {

const char* const ZRAdServerDomainPlistKey = "ZRAdServerDomain";
const char* const ZRStoreWebDomainPlistKey = "ZRStoreWebDomain";
const char* const ZRDefaultIconImagePlistKey = "ZRDefaultIconImage";
const char* const ZRStartUpAdType = "StartupProvider";
const char* const ZRMoreGamesAdType = "MoregamesProvider";

namespace {

constexpr const char* kFeedPath = "/v2/more_games.json";
constexpr long kFeedTimeoutSeconds = 60;
// Used as the icon request's body limit: 256 << 10 is 262144 bytes.
constexpr size_t kMaxIconBytes = 256 << 10;  // an icon is a small picture
// One bar's worth of icons in flight at most, however often bars are made while they load.
constexpr unsigned kMaxIconDownloads = ZRZestrelNetworkDataParser::kMaxListEntries;
// These are the event names passed to m_services.tag for the bar's show, per-icon show, tap,
// automatic close and user cancel.
constexpr const char* kDisplayAdvertisementKey = "adShown";
constexpr const char* kShowAdvertisementContentKey = "adContentShown";
constexpr const char* kAdvertisementContentSelectedKey = "adContentSelected";
constexpr const char* kCloseAdvertisementKey = "adClosed";
constexpr const char* kCancelAdvertisementKey = "adCancelled";
// These values select the event in sendIconAnalytics, where any other value tags nothing.
constexpr int kReasonShown = 0;
constexpr int kReasonSelected = 1;

// A missing key gives an empty string, which each caller treats as not set.
std::string setting(const char* key) { return zrplatform::mainBundleInfo().string(key).value_or(""); }

// The operating system's version read as a number.
double osVersionNumber() {
  // The second file is read only when the first yields no VERSION_ID.
  std::string version = zrtelemetry::linuxfacts::osReleaseValue("/etc/os-release", "VERSION_ID");
  if (version.empty()) version = zrtelemetry::linuxfacts::osReleaseValue("/usr/lib/os-release", "VERSION_ID");
  // Text such as "22.04" gives 22.04, while empty or non-numeric text gives 0.
  return std::strtod(version.c_str(), nullptr);
}

unsigned uniformDraw() {
  // Seeded once per process, because the static is built on the first draw only.
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<unsigned>(0, 99)(generator);
}

void tagWithSharedSession(const std::string& name, const zrtelemetry::Attributes& attributes) {
  zrtelemetry::TallyraSession::sharedTallyraSession().tagEvent(name, &attributes);
}

// The provider setting must equal "zestrelNetwork" exactly, so an unset setting gives false.
bool actsFor(const char* providerKey) { return setting(providerKey) == ZRZestrelNetworkSupport::pluginIdentifier(); }

}  // namespace

ZRZestrelNetworkSupport::ZRZestrelNetworkSupport(zrshell::ZRGameViewController* controller,
                                                 ZRZestrelNetworkServices services)
    : ZRPluginSupport(controller),
      m_services(std::move(services)),
      m_cache(zrplatform::cachesDirectory(zrplatform::mainBundleIdentifier())) {
  // Missing services fall back to the process's own random draw and shared metrics session.
  if (!m_services.draw) m_services.draw = uniformDraw;
  if (!m_services.tag) m_services.tag = tagWithSharedSession;
  const std::string icon = setting(ZRDefaultIconImagePlistKey);
  if (!icon.empty()) m_defaultIconImage = zroverlay::Image::load(zrplatform::mainBundlePath() + "/" + icon);
  // The fetch starts last, after the services and the default icon are in place for its answer.
  updateAdsFromServer();
}

ZRZestrelNetworkSupport::~ZRZestrelNetworkSupport() {
  // A bar that outlives the client then has no delegate to call back into.
  if (m_moreGamesVC) m_moreGamesVC->setDelegate(nullptr);
}

bool ZRZestrelNetworkSupport::isZestrelNetworkAvailable() const {
  // Both show paths require the start-up provider setting here, including showMoreGames.
  return !setting(ZRStartUpAdType).empty() && !setting(ZRAdServerDomainPlistKey).empty();
}

std::optional<ZRFeed> ZRZestrelNetworkSupport::adData() const {
  // Returns a copy taken under the lock, so callers never hold a reference into m_adData.
  std::lock_guard lock(m_adDataMutex);
  return m_adData;
}

void ZRZestrelNetworkSupport::setAdData(std::optional<ZRFeed> feed) {
  std::lock_guard lock(m_adDataMutex);
  m_adData = std::move(feed);
}

std::string ZRZestrelNetworkSupport::feedURL() const {
  const std::string host = setting(ZRAdServerDomainPlistKey);
  if (host.empty()) return "";
  const std::string appId = setting("ZRAppID");
  char version[64];
  // With "%.6f", 22.04 becomes "22.040000" and an unreadable version becomes "0.000000".
  std::snprintf(version, sizeof version, "%.6f", osVersionNumber());
  using zrplatform::urlEscaped;
  return m_services.feedScheme + "://" + host + kFeedPath +
         "?app_id=" + urlEscaped(zrtelemetry::isValidStringFor(appId) ? appId : "None") +
         "&platform=" + urlEscaped(zrtelemetry::ZRAnalyticsIOSInfo::platform()) + "&version=" + urlEscaped(version);
}

void ZRZestrelNetworkSupport::updateAdsFromServer() {
  // Off the main thread the call reposts itself to the main queue, and the post is dropped if the
  // client has gone by then.
  if (!zrplatform::isMainThread()) {
    zrplatform::mainQueue().post([weak = std::weak_ptr(m_self)] {
      if (auto self = weak.lock()) (*self)->updateAdsFromServer();
    });
    return;
  }
  const std::string url = feedURL();
  if (url.empty()) return;
  // Bumping the counter makes every answer still in flight stale, because feedAnswered compares
  // against this number.
  const unsigned long long request = ++m_feedRequest;
  zrplatform::UrlRequest get{url, "GET", ""};
  get.headers = {"Content-Type: application/x-www-form-urlencoded"};
  get.timeoutSeconds = kFeedTimeoutSeconds;
  get.maxBodyBytes = ZRZestrelNetworkDataParser::kMaxFeedBytes;
  zrplatform::loadUrl(std::move(get), [weak = std::weak_ptr(m_self), request](zrplatform::UrlResponse response) {
    if (auto self = weak.lock()) (*self)->feedAnswered(request, response.received, response.body);
  });
}

void ZRZestrelNetworkSupport::feedAnswered(unsigned long long request, bool received, const std::string& body) {
  if (request != m_feedRequest) return;  // a later request replaced this one
  if (!received) {
    LOGI("Zestrel Network: connection failure.");
    // A failed fetch ends the wait at launch, so a later successful answer does not pop the bar
    // up.
    m_needsAdDataOnLaunch = false;
    return;
  }
  parseServerData(body);
  // The launch wait is satisfied here, and the bar is shown without pausing, exactly as when a
  // cached feed existed.
  if (m_needsAdDataOnLaunch) {
    m_needsAdDataOnLaunch = false;
    showMoreGamesAndPause(false);
  }
}

bool ZRZestrelNetworkSupport::parseServerData(const std::string& body) {
  // The feed is cleared first, so a body that fails to decode leaves no feed instead of the
  // previous one.
  setAdData(std::nullopt);
  auto feed = m_dataParser.decodeResponse(body);
  if (!feed) {
    LOGI("Zestrel Network: Unexpected server response format.");
    return false;
  }
  setAdData(std::move(feed));
  // Only a feed that decoded reaches the cache.
  saveFeedToCache();
  return true;
}

bool ZRZestrelNetworkSupport::saveFeedToCache() const {
  auto feed = adData();
  return feed && m_cache.saveFeed(*feed);
}

void ZRZestrelNetworkSupport::restoreFeedFromCache() {
  auto feed = m_cache.restoreFeed();
  // A missing or empty cached feed leaves the feed currently held unchanged.
  if (feed && !feed->empty()) setAdData(std::move(feed));
}

void ZRZestrelNetworkSupport::showMoreGamesOnStartup() {
  if (!actsFor(ZRStartUpAdType) || !isZestrelNetworkAvailable()) return;
  restoreFeedFromCache();
  // Without any feed, the bar waits for feedAnswered to show it.
  if (adData()) showMoreGamesAndPause(false);
  else m_needsAdDataOnLaunch = true;
}

void ZRZestrelNetworkSupport::showMoreGames() {
  // The cache is restored even when the provider check below then rejects the call.
  restoreFeedFromCache();
  if (!actsFor(ZRMoreGamesAdType) || !isZestrelNetworkAvailable()) return;
  updateAdsFromServer();
  // The bar is built from the feed held now, and the fetched feed replaces it for later calls once
  // it arrives.
  showMoreGamesAndPause(true);
}

void ZRZestrelNetworkSupport::showMoreGamesAndPause(bool pause) {
  // A second call while a bar is on screen does nothing.
  if (m_moreGamesVC && m_moreGamesVC->isPresented()) return;
  const auto feed = adData();
  if (!feed || feedEntries(*feed, "ads").empty()) {
    // Before any pause or tag: with nothing to show, nothing would resume the game.
    LOGI("Zestrel Network: game data is corrupt or not present.");
    return;
  }
  // The draw is 0..99, so with throttle_pct 30 only draws 0 to 30 show the bar, which is 31
  // chances in 100.
  if (feedNumber(*feed, "throttle_pct") < static_cast<double>(m_services.draw())) return;
  auto* controller = gameViewController();
  // A failure here returns before the game is paused.
  if (!controller || !populateUI()) return;
  if (pause) {
    controller->pauseInitiatedBySystem(false);
    // This records that iconSwitcherDidDismiss must resume the game.
    m_pausedByMe = true;
  }
  m_moreGamesVC->presentWithStyle(1, controller->overlay().root());
  m_services.tag(kDisplayAdvertisementKey, {{"p", pluginIdentifier()}});
}

bool ZRZestrelNetworkSupport::populateUI() {
  const auto feed = adData();
  if (!feed || feedEntries(*feed, "ads").empty()) {
    LOGI("Zestrel Network: game data is corrupt or not present.");
    return false;
  }
  const auto& entries = feedEntries(*feed, "ads");
  std::vector<ZRIconSwitcherItem> items;
  for (const auto& entry : entries) {
    ZRIconSwitcherItem item;
    // Each entry becomes one item, captioned from "name", with its target taken from the "url"
    // field only when that field is a web URL.
    if (auto name = entry.find("name"); name != entry.end()) item.caption = name->second;
    if (auto url = entry.find(m_platformSpecificTargetURLTagName); url != entry.end() && isWebURL(url->second))
      item.targetURL = url->second;
    items.push_back(std::move(item));
  }
  // The old bar is detached, so its later callbacks never reach this client.
  if (m_moreGamesVC) m_moreGamesVC->setDelegate(nullptr);
  m_moreGamesVC = ZRIconSwitcherViewController::initWithItems(std::move(items));
  m_moreGamesVC->setDelegate(this);
  for (size_t index = 0; index < entries.size(); ++index) {
    auto icon = entries[index].find("icon_url");
    // An entry without "icon_url" is passed as "" and so gets the default icon, while a nullptr
    // result means a download is under way and will set the icon by this index later.
    auto image = iconFor(icon == entries[index].end() ? "" : icon->second, index);
    if (image) m_moreGamesVC->setImage(image, index);
  }
  // Two feed values set the bar's timings: the delay before its dismissal button appears and its
  // total display duration.
  m_moreGamesVC->setIntervalForDismissalButton(feedNumber(*feed, "more_games_display_exit_delay"));
  m_moreGamesVC->setIntervalForAutomaticDismissal(feedNumber(*feed, "more_games_display_duration"));
  return true;
}

std::shared_ptr<zroverlay::Image> ZRZestrelNetworkSupport::iconFor(const std::string& iconURL, size_t index) {
  // Any non-web URL gets the default icon, which is null when no default image was loaded.
  if (!isWebURL(iconURL)) return m_defaultIconImage;
  const std::string path = m_cache.iconPath(iconURL);
  std::error_code error;
  // A cached file that fails to load falls through to a fresh download.
  if (std::filesystem::exists(path, error)) {
    if (auto image = zroverlay::Image::load(path)) return image;
  }
  // The counter is decremented in the download callback, so slots free up as answers arrive.
  if (m_iconDownloads >= kMaxIconDownloads) {
    LOGI("Zestrel Network: %u icons are loading already; this one waits for a later bar", kMaxIconDownloads);
    return m_defaultIconImage;
  }
  ++m_iconDownloads;
  // The bar is held weakly, so a pending download does not keep a closed bar alive.
  std::weak_ptr<ZRIconSwitcherViewController> bar = m_moreGamesVC;
  zrplatform::UrlRequest get{iconURL, "GET", ""};
  get.timeoutSeconds = kFeedTimeoutSeconds;
  get.maxBodyBytes = kMaxIconBytes;
  zrplatform::loadUrl(std::move(get), [weak = std::weak_ptr(m_self), bar, index, path](zrplatform::UrlResponse r) {
    auto self = weak.lock();
    if (!self) return;
    --(*self)->m_iconDownloads;
    (*self)->iconArrived(bar, index, path, r.received && r.status < 300 ? r.body : "");
  });
  // Returning nullptr tells populateUI to set nothing for this slot now.
  return nullptr;
}

void ZRZestrelNetworkSupport::iconArrived(const std::weak_ptr<ZRIconSwitcherViewController>& bar, size_t index,
                                          const std::string& path, const std::string& body) {
  std::shared_ptr<zroverlay::Image> image;
  if (!body.empty()) {
    std::error_code error;
    // The cache folder is created first, in case it does not exist yet.
    std::filesystem::create_directories(m_cache.directory(), error);
    // Decoded from a file beside the cached one, which it becomes only when it reads as an image.
    const std::string candidate = path + ".download";
    if (ZRZestrelNetworkCache::writeAtomically(candidate, body)) {
      image = zroverlay::Image::load(candidate);
      // When the load or the rename fails, the candidate is removed and any earlier cached file
      // stays untouched.
      if (!image || std::rename(candidate.c_str(), path.c_str()) != 0) std::remove(candidate.c_str());
    }
  }
  // When the default icon is also null, nothing is set on the bar.
  if (!image) image = m_defaultIconImage;
  // Only the bar that asked takes it: a newer one has icons of its own coming.
  auto asking = bar.lock();
  if (image && asking && asking == m_moreGamesVC) asking->setImage(image, index);
}

void ZRZestrelNetworkSupport::openReferralURL(const std::string& url) {
  std::weak_ptr<ZRIconSwitcherViewController> bar = m_moreGamesVC;
  // The referral is followed until it reaches the store web domain from the settings.
  ZRReferralLink::follow(url, setting(ZRStoreWebDomainPlistKey), [bar](std::optional<std::string> address) {
    if (address && zrshell::openExternalURL(*address)) return;
    // When no address results or it cannot be opened, the busy wheel is cleared on the bar if that
    // bar still exists.
    if (auto shown = bar.lock()) shown->removebusyWheels();
  });
}

void ZRZestrelNetworkSupport::sendIconAnalytics(const ZRIconSwitcherItem& item, unsigned slot, unsigned page,
                                                int reason) {
  // Any other reason gives nullptr, and no event is tagged.
  const char* name = reason == kReasonSelected ? kAdvertisementContentSelectedKey
                     : reason == kReasonShown  ? kShowAdvertisementContentKey
                                               : nullptr;
  if (!name) return;
  zrtelemetry::Attributes attributes{
      {"p", pluginIdentifier()}, {"page", std::to_string(page)}, {"slot", std::to_string(slot)}};
  // The list ends at the first missing value.
  if (!item.caption.empty()) {
    attributes.emplace_back("caption", item.caption);
    if (!item.targetURL.empty()) attributes.emplace_back("url", item.targetURL);
  }
  m_services.tag(name, attributes);
}

void ZRZestrelNetworkSupport::iconSwitcherDidDismiss(ZRIconSwitcherViewController& bar, int reason) {
  // Dismissal reasons other than these three tag nothing.
  if (reason == kAutomaticDismissal) m_services.tag(kCloseAdvertisementKey, {{"p", pluginIdentifier()}});
  else if (reason == kDismissButton || reason == kDimmedArea)
    m_services.tag(kCancelAdvertisementKey, {{"p", pluginIdentifier()}});
  // Only the current bar is released, so a dismissal from an older bar leaves the current one in
  // place.
  if (m_moreGamesVC.get() == &bar) {
    m_moreGamesVC->setDelegate(nullptr);
    m_moreGamesVC.reset();
  }
  // The game resumes only when this client's bar paused it, and the flag is cleared first so a
  // second dismissal does not resume it again.
  if (m_pausedByMe) {
    m_pausedByMe = false;
    if (auto* controller = gameViewController()) controller->play();
  }
}

void ZRZestrelNetworkSupport::iconSwitcherReceivedTapOn(ZRIconSwitcherViewController& bar,
                                                        const ZRIconSwitcherItem& item, unsigned slot,
                                                        unsigned page) {
  const auto allowed = zrshell::allowedURLSchemes(zrplatform::mainBundleInfo());
  // A tap on a non-web target, or on a target whose scheme is not allowed, shows no wheel and tags
  // nothing.
  if (!isWebURL(item.targetURL) || !zrshell::isURLAllowed(item.targetURL, allowed)) return;
  bar.showBusyWheelForItemInSlot(slot);
  openReferralURL(item.targetURL);
  sendIconAnalytics(item, slot, page, kReasonSelected);
}

void ZRZestrelNetworkSupport::iconsDidDisplay(const std::vector<ZRIconSwitcherItem>& items, unsigned startingSlot,
                                              unsigned page) {
  // Slots are numbered from startingSlot, so three items starting at slot 4 are tagged as slots 4,
  // 5 and 6.
  for (size_t i = 0; i < items.size(); ++i)
    sendIconAnalytics(items[i], startingSlot + static_cast<unsigned>(i), page, kReasonShown);
}

}  // namespace zrcrosspromo
