/*
 * Derives device identifiers for telemetry. systemNetworkInterfaces copies link-layer addresses
 * out of getifaddrs, and macText picks the first usable Ethernet-type address and formats it.
 * ZRHardwareInfo combines an injectable interface source with a user-defaults store. The interface
 * source is called again on every macAddress() or deviceIdentifier() call, so these follow the
 * current interfaces. The generated identifier, once stored, is read back from the defaults on
 * later calls.
 */
#include "ZRHardwareInfo.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>

#include "ZRTelemetryCrypto.h"
#include "ZRUUID.h"
#include "ZRUserDefaults.h"

namespace zrtelemetry {

namespace {

constexpr const char* kDeviceIdentifierKey = "ZRDeviceIdentifier";

}  // namespace

std::vector<NetworkInterface> systemNetworkInterfaces() {
  std::vector<NetworkInterface> interfaces;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return interfaces;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // Only AF_PACKET entries carry a sockaddr_ll with a hardware type and link-layer address;
    // IPv4, IPv6 and address-less entries are skipped.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    // sll_halen is clamped to the size of the sll_addr array, so a larger reported length never
    // reads past it.
    const size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
    interfaces.push_back({entry->ifa_name, link->sll_hatype,
                          std::string(reinterpret_cast<const char*>(link->sll_addr), length)});
  }
  // The names and addresses were already copied into owned strings, so the list can be freed here.
  freeifaddrs(list);
  return interfaces;
}

std::string macText(const std::vector<NetworkInterface>& interfaces) {
  for (const auto& interface : interfaces) {
    const bool zero = std::all_of(interface.address.begin(), interface.address.end(), [](char c) { return c == 0; });
    if (interface.hardwareType != ARPHRD_ETHER || zero) continue;
    std::string text;
    for (unsigned char byte : interface.address) {
      char pair[4];
      // The separator is added only once text is non-empty: bytes 00 1a 2b give "00:1a:2b". pair
      // holds ":xx" plus the terminator.
      snprintf(pair, sizeof pair, text.empty() ? "%02x" : ":%02x", byte);
      text += pair;
    }
    return text;
  }
  return {};
}

ZRHardwareInfo& ZRHardwareInfo::sharedHardwareInfo() {
  static ZRHardwareInfo& info = *new ZRHardwareInfo(systemNetworkInterfaces, &zrplatform::standardUserDefaults());
  return info;
}

ZRHardwareInfo::ZRHardwareInfo(InterfaceSource interfaces, zrplatform::UserDefaults* defaults)
    : m_interfaces(std::move(interfaces)), m_defaults(defaults) {}

std::string ZRHardwareInfo::macAddress() const { return macText(m_interfaces()); }

std::string ZRHardwareInfo::deviceIdentifier() const { return ZRCrypto::createDigestStringForString(macAddress()); }

std::string ZRHardwareInfo::deviceIdentifierAppleRecomended() const {
  if (!m_defaults) return {};
  // A stored value is returned as found; a new UUID is made only when the key is absent.
  if (auto stored = m_defaults->string(kDeviceIdentifierKey)) return *stored;
  const std::string identifier = newUUID();
  m_defaults->setString(kDeviceIdentifierKey, identifier);
  m_defaults->synchronize();
  return identifier;
}

}  // namespace zrtelemetry
