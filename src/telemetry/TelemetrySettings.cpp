#include "TelemetrySettings.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "ZRLog.h"

namespace zrtelemetry {

const char* const ZRMetricsCollectorURLKey = "ZRMetricsCollectorURL";
const char* const ZRAnalyticsEndpointURLKey = "ZRAnalyticsEndpointURL";
const char* const ZRAnalyticsTrackingIDKey = "ZRAnalyticsTrackingID";
const char* const ZRReleaseIDPlistKey = "ZRReleaseID";
const char* const ZRUsernamePlistKey = "ZRUsername";
const char* const ZRMetricsOptOutKey = "ZRMetricsOptOut";

namespace {

// One part of a URL as curl reads it (so the check reads the URL exactly as the request will); empty on failure.
std::string urlPart(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK || !value) return {};
  std::string text = value;
  curl_free(value);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr address{};
  return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

bool isAcceptableEndpoint(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed || url.find('\0') != std::string::npos ||
      curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return false;
  const std::string scheme = urlPart(parsed.get(), CURLUPART_SCHEME);
  if (scheme == "https") return true;
  return scheme == "http" && isLoopbackHost(urlPart(parsed.get(), CURLUPART_HOST));
}

std::string endpointSetting(const zrplatform::PropertyList& info, const char* key) {
  const std::string url = info.string(key).value_or("");
  if (url.empty() || isAcceptableEndpoint(url)) return url;
  LOGE("ZRTelemetry", "%s must be an https address (http only to a loopback host): nothing will be sent", key);
  return {};
}

}  // namespace zrtelemetry
