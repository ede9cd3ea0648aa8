// The telemetry's settings: keys of the bundle's Info.plist and of the user defaults, and the rule every address
// that receives device identifiers must follow.
#pragma once

#include <string>

#include "ZRPropertyList.h"

namespace zrtelemetry {

// Info.plist: where the metrics batches go, and the analytics client's endpoint and tracking id. Empty or missing:
// nothing is sent.
extern const char* const ZRMetricsCollectorURLKey;   // "ZRMetricsCollectorURL"
extern const char* const ZRAnalyticsEndpointURLKey;  // "ZRAnalyticsEndpointURL"
extern const char* const ZRAnalyticsTrackingIDKey;   // "ZRAnalyticsTrackingID"
extern const char* const ZRReleaseIDPlistKey;        // "ZRReleaseID"
extern const char* const ZRUsernamePlistKey;         // "ZRUsername"
// User defaults: true turns the metrics off (as opting out does), false turns them back on.
extern const char* const ZRMetricsOptOutKey;  // "ZRMetricsOptOut"

// True for an https URL, and for an http URL whose host is a loopback address.
bool isAcceptableEndpoint(const std::string& url);

// The setting's URL when it is acceptable; empty when it is missing or empty, and empty with an error line in the
// log when it is not acceptable.
std::string endpointSetting(const zrplatform::PropertyList& info, const char* key);

}  // namespace zrtelemetry
