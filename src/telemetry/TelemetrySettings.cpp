/*
 * Names the telemetry settings keys and checks that an endpoint read from the bundle's property
 * list is https, or http to a loopback host, before anything is sent to it.
 */
#include "TelemetrySettings.h"

#include <arpa/inet.h>

#include "ZRLog.h"
#include "ZRUrlText.h"

namespace zrtelemetry {

const char* const ZRMetricsCollectorURLKey = "ZRMetricsCollectorURL";
const char* const ZRAnalyticsEndpointURLKey = "ZRAnalyticsEndpointURL";
const char* const ZRAnalyticsTrackingIDKey = "ZRAnalyticsTrackingID";
const char* const ZRReleaseIDPlistKey = "ZRReleaseID";
const char* const ZRUsernamePlistKey = "ZRUsername";
const char* const ZRMetricsOptOutKey = "ZRMetricsOptOut";

namespace {

bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr address{};
  return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

bool isAcceptableEndpoint(const std::string& url) {
  // Read as the request will read it.
  zrplatform::UrlParts parts;
  if (!zrplatform::readUrl(url, &parts)) return false;
  if (parts.scheme == "https") return true;
  return parts.scheme == "http" && isLoopbackHost(parts.host);
}

std::string endpointSetting(const zrplatform::PropertyList& info, const char* key) {
  const std::string url = info.string(key).value_or("");
  // An absent or empty setting passes through unchanged and unlogged. A refused one is logged and
  // becomes empty.
  if (url.empty() || isAcceptableEndpoint(url)) return url;
  LOGE("ZRTelemetry", "%s must be an https address (http only to a loopback host): nothing will be sent", key);
  return {};
}

}  // namespace zrtelemetry
