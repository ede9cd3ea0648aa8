// The kernel's IPv4 routes (/proc/net/route) as reachability flags for one address: the route the kernel would
// take to it decides whether it can be reached, whether directly (no gateway) and whether over a cellular link.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zrshell {

// Flag bits, numbered as the reachability status computation expects them.
enum ZRReachabilityFlag : uint32_t {
  kZRReachable = 0x2,
  kZRConnectionRequired = 0x4,
  kZRConnectionOnTraffic = 0x8,
  kZRInterventionRequired = 0x10,
  kZRConnectionOnDemand = 0x20,
  kZRIsDirect = 0x20000,
  kZRIsWWAN = 0x40000,
};

// The flags for `address` (network byte order) under the routes of `routeTable` (the text of /proc/net/route):
// the matching route that is up with the longest prefix (then the lowest metric) decides; no route gives 0.
// `isCellular` tells whether an interface is a cellular modem.
uint32_t routeFlagsFor(uint32_t address, const std::string& routeTable,
                       const std::function<bool(const std::string& interface)>& isCellular);

// True when /sys/class/net/<interface>/uevent names the interface a "wwan" device.
bool isCellularInterface(const std::string& interface);

}  // namespace zrshell
