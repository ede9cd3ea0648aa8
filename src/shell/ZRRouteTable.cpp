/*
 * Reads /proc/net/route text after its title line and keeps the up route whose destination matches
 * the address under its own mask, preferring more mask bits, then a lower metric. That route gives
 * the flags: reachable, direct when it has no usable gateway, and cellular when the callback says
 * so of its interface, which isCellularInterface answers from sysfs.
 */
#include "ZRRouteTable.h"

#include <fstream>
#include <sstream>

namespace zrshell {

namespace {

constexpr unsigned kRouteUp = 0x1;       // RTF_UP
constexpr unsigned kRouteGateway = 0x2;  // RTF_GATEWAY

bool readHex(const std::string& text, uint32_t* value) {
  // Fields are hexadecimal, and more than eight digits cannot fit in 32 bits.
  if (text.empty() || text.size() > 8) return false;
  char* end = nullptr;
  unsigned long number = strtoul(text.c_str(), &end, 16);
  if (*end) return false;
  *value = static_cast<uint32_t>(number);
  return true;
}

}  // namespace

uint32_t routeFlagsFor(uint32_t address, const std::string& routeTable,
                       const std::function<bool(const std::string&)>& isCellular) {
  std::istringstream lines(routeTable);
  std::string line;
  std::getline(lines, line);  // the column titles
  // -1 means no match yet, so even a default route (prefix 0) beats having none.
  int bestPrefix = -1;
  long bestMetric = 0;
  std::string bestInterface;
  bool bestHasGateway = false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string interface, destination, gateway, flags, refCount, use, metric, mask;
    if (!(fields >> interface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
    uint32_t dest = 0, gw = 0, routeFlags = 0, netmask = 0;
    if (!readHex(destination, &dest) || !readHex(gateway, &gw) || !readHex(flags, &routeFlags) ||
        !readHex(mask, &netmask))
      continue;
    if (!(routeFlags & kRouteUp) || (address & netmask) != (dest & netmask)) continue;
    const int prefix = __builtin_popcount(netmask);
    const long routeMetric = strtol(metric.c_str(), nullptr, 10);
    // On an equal prefix only a strictly lower metric wins, so among equal metrics the earlier
    // line stays.
    if (prefix < bestPrefix || (prefix == bestPrefix && routeMetric >= bestMetric)) continue;
    bestPrefix = prefix;
    bestMetric = routeMetric;
    bestInterface = interface;
    // A gateway flag with a zero gateway counts as direct.
    bestHasGateway = (routeFlags & kRouteGateway) != 0 && gw != 0;
  }
  if (bestPrefix < 0) return 0;
  uint32_t result = kZRReachable;
  if (!bestHasGateway) result |= kZRIsDirect;
  if (isCellular && isCellular(bestInterface)) result |= kZRIsWWAN;
  return result;
}

bool isCellularInterface(const std::string& interface) {
  // A slash or a leading dot would take the path outside /sys/class/net.
  if (interface.empty() || interface.find('/') != std::string::npos || interface[0] == '.') return false;
  std::ifstream uevent("/sys/class/net/" + interface + "/uevent");
  for (std::string line; std::getline(uevent, line);)
    if (line == "DEVTYPE=wwan") return true;
  return false;
}

}  // namespace zrshell
