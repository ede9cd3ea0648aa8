/*
 * Builds the labels that every analytics report carries and wires the reporting wrapper to a
 * client. Device facts become an ordered key-value list: the user, app and release ids when
 * present, the profile kind, and the model name. The wrapper's constructor copies the ids and the
 * profile kind into numbered custom dimensions of the tracker for its tracking id. Events and
 * session screen views are then sent as hits through that tracker, which stamps each hit with its
 * fields. The shared instances are made once, on first use, from the bundle's settings, and are
 * never freed.
 */
#include "ZRAnalytics.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "TelemetrySettings.h"
#include "ZRAnalyticsClient.h"
#include "ZRAppSettings.h"
#include "ZRBundle.h"
#include "ZRHardwareInfo.h"
#include "ZRHostFacts.h"
#include "ZRHttpAnalyticsClient.h"
#include "ZRScreenInfo.h"

namespace zrtelemetry {

const char* const ZRACDevleoper = "Developer";
const char* const ZRACLifecycle = "Lifecycle";
const char* const ZRAppInstallTrackingKey = "firstLaunch";
const char* const ZRAppLaunchedTrackingKey = "appLaunch";
const char* const ZRPlayGameTrackingKey = "playGame";
const char* const ZRGAAppHibernateAction = "appHibernate";
const char* const ZRDataWarehouseAppResume = "appResume";
const char* const ZRAppExitedTrackingKey = "appStop";
const char* const ZRProfileTypeKey = "profileType";
const char* const ZRDeviceModelKey = "Model";

namespace {

// Seconds between the client's dispatches of queued hits.
constexpr double kDispatchIntervalSeconds = 10.0;

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

HttpAnalyticsClient::Device thisDevice() {
  const zrplatform::ZRScreenInfo& screen = zrplatform::mainScreen();
  HttpAnalyticsClient::Device device;
  device.clientId = ZRHardwareInfo::sharedHardwareInfo().deviceIdentifierAppleRecomended();
  // Pixel size is points times scale; e.g. 375 by 667 at scale 2 gives "750x1334".
  device.screenSize = std::to_string(static_cast<int>(screen.width * screen.scale)) + "x" +
                      std::to_string(static_cast<int>(screen.height * screen.scale));
  const std::string region = ZRGetRegion();
  // E.g. "en" and "US" give "en-us"; with no region, only the language is used.
  device.language = lowerCase(ZRGetLanguage() + (region.empty() ? "" : "-" + region));
  return device;
}

}  // namespace

std::optional<std::string> ZRAnalyticsInfo::value(const std::string& key) const {
  // Linear search in insertion order; the first entry with the key wins.
  for (const auto& [name, value] : m_analyticsData)
    if (name == key) return value;
  return std::nullopt;
}

ZRAnalyticsIOSInfo::ZRAnalyticsIOSInfo(const DeviceFacts& facts) {
  const std::pair<const char*, const std::optional<std::string>&> fromInfoPlist[] = {
      {ZRUserIDPlistKey, facts.userId}, {ZRAppIDPlistKey, facts.appId}, {ZRReleaseIDPlistKey, facts.releaseId}};
  // Only the ids present are added, so the dictionary can lack any of the three.
  for (const auto& [key, value] : fromInfoPlist)
    if (value) m_analyticsData.emplace_back(key, *value);
  m_analyticsData.emplace_back(ZRProfileTypeKey, profileType(facts.profile));
  // The model is added only when the machine identifier is known, mapped to its model name.
  if (!facts.machine.empty()) m_analyticsData.emplace_back(ZRDeviceModelKey, platformString(facts.machine));
}

const char* ZRAnalyticsIOSInfo::profileType(ProfileKind kind) {
  switch (kind) {
    case ProfileKind::None:
    case ProfileKind::Store:
      return "appstore";
    case ProfileKind::AdHoc:
      return "adhoc";
    case ProfileKind::Development:
      return "development";
  }
  // Reached only for a value outside the enumerators, which then reports as development.
  return "development";
}

std::string ZRAnalyticsIOSInfo::platform() { return ZRGetDeviceModel(); }

std::string ZRAnalyticsIOSInfo::platformString(const std::string& machine) {
  static const std::map<std::string, std::string> kModels = {
      {"iPhone1,1", "iPhone_1G"},     {"iPhone1,2", "iPhone_3G"},     {"iPhone2,1", "iPhone_3GS"},
      {"iPhone3,1", "iPhone_4"},      {"iPhone3,3", "Verizon_iPhone_4"}, {"iPhone4,1", "iPhone_4S"},
      {"iPod1,1", "iPod_Touch_1G"},   {"iPod2,1", "iPod_Touch_2G"},   {"iPod3,1", "iPod_Touch_3G"},
      {"iPod4,1", "iPod_Touch_4G"},   {"iPad1,1", "iPad"},            {"iPad2,1", "iPad_2_WiFi"},
      {"iPad2,2", "iPad_2_GSM"},      {"iPad2,3", "iPad_2_CDMA"},     {"i386", "Simulator"},
      {"x86_64", "Simulator"}};
  // Exact match only; e.g. "iPad2,2" gives "iPad_2_GSM", while "aarch64" comes back unchanged.
  auto found = kModels.find(machine);
  return found == kModels.end() ? machine : found->second;
}

IAnalyticsClient& ZRGoogleAnalytics::sharedClient() {
  static IAnalyticsClient& client = []() -> IAnalyticsClient& {
    const zrplatform::PropertyList& info = zrplatform::mainBundleInfo();
    const std::string endpoint = endpointSetting(info, ZRAnalyticsEndpointURLKey);
    // If either setting is missing, empty or rejected by endpointSetting, the recording client is
    // used, so nothing goes over the network.
    if (endpoint.empty() || info.string(ZRAnalyticsTrackingIDKey).value_or("").empty())
      return *new RecordingAnalyticsClient;
    return *new HttpAnalyticsClient(
        endpoint, thisDevice(),
        zrplatform::cachesDirectory(zrplatform::mainBundleIdentifier()) + "/analytics-crash.txt");
  }();
  return client;
}

ZRGoogleAnalytics& ZRGoogleAnalytics::sharedAnalytics(const DeviceFactsProvider& facts) {
  // The facts are read only on the first call; later calls return the same instance whatever
  // provider they pass.
  static ZRGoogleAnalytics& analytics = *new ZRGoogleAnalytics(
      std::make_unique<ZRAnalyticsIOSInfo>(facts.facts()), sharedClient(),
      zrplatform::mainBundleInfo().string(ZRAnalyticsTrackingIDKey).value_or(""));
  return analytics;
}

ZRGoogleAnalytics::ZRGoogleAnalytics(std::unique_ptr<ZRAnalyticsInfo> info, IAnalyticsClient& client,
                                     std::string trackingId)
    : ZRAnalytics(std::move(info)), m_client(client), m_trackingId(std::move(trackingId)) {
  initTrackingEngine();
}

void ZRGoogleAnalytics::initTrackingEngine() {
  // The wrapper starts out not tracking; startTracking sends the first session hit.
  m_tracking = false;
  m_client.setReportsUncaughtExceptions(true);
  m_client.setDispatchInterval(kDispatchIntervalSeconds);
  // The client keeps one tracker per tracking id for its own life, so this pointer stays valid as
  // long as the client does.
  m_sharedTracker = &m_client.tracker(m_trackingId);
  const std::pair<int, const char*> dimensions[] = {
      {3, ZRProfileTypeKey}, {1, ZRUserIDPlistKey}, {2, ZRAppIDPlistKey}, {4, ZRReleaseIDPlistKey}};
  for (const auto& [index, key] : dimensions)
    if (auto value = analyticsInfo().value(key)) m_sharedTracker->setCustomDimension(index, *value);
}

void ZRGoogleAnalytics::trackEvent(const std::string& category, const std::string& action, const std::string& label,
                                   int64_t value) {
  AnalyticsHit hit;
  hit.category = category;
  hit.action = action;
  hit.label = label;
  hit.value = value;
  m_sharedTracker->send(hit);
}

// The text serves as both category and action, with a one-space label and a value of 0.
void ZRGoogleAnalytics::trackAppInfo(const std::string& text) { trackEvent(text, text, " ", 0); }

void ZRGoogleAnalytics::sendSessionScreenView(const char* sessionControl) {
  AnalyticsHit hit;
  hit.type = AnalyticsHit::Type::ScreenView;
  hit.sessionControl = sessionControl;
  // Set on the tracker, the screen name also labels later event hits; a missing id reads "(null)",
  // e.g. "u1-(null)".
  m_sharedTracker->setScreenName(analyticsInfo().value(ZRUserIDPlistKey).value_or("(null)") + "-" +
                                 analyticsInfo().value(ZRAppIDPlistKey).value_or("(null)"));
  m_sharedTracker->send(hit);
}

void ZRGoogleAnalytics::startTracking() {
  // Repeated starts send nothing; only the change from stopped to started sends the "start" screen
  // view, and stopTracking mirrors this with "end".
  if (m_tracking) return;
  m_tracking = true;
  sendSessionScreenView("start");
}

void ZRGoogleAnalytics::stopTracking() {
  if (!m_tracking) return;
  m_tracking = false;
  sendSessionScreenView("end");
}

ZRFlurryAnalytics& ZRFlurryAnalytics::sharedAnalytics(const DeviceFactsProvider& facts) {
  // Built with the facts but reports nothing, because the base hooks are empty.
  static ZRFlurryAnalytics& analytics =
      *new ZRFlurryAnalytics(std::make_unique<ZRAnalyticsIOSInfo>(facts.facts()));
  return analytics;
}

}  // namespace zrtelemetry
