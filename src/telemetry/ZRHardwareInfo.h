// Device identifiers: the MAC text of the first Ethernet-type interface, its SHA-1 text, and a generated
// identifier kept in the user defaults under "ZRDeviceIdentifier".
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zrplatform {
class UserDefaults;
}

namespace zrtelemetry {

struct NetworkInterface {
  std::string name;
  unsigned short hardwareType = 0;  // ARPHRD_*
  std::string address;              // the link-layer address bytes; empty when the entry has none
};

// The interfaces with a link-layer address, in the order the system lists them.
std::vector<NetworkInterface> systemNetworkInterfaces();
// The address of the first Ethernet-type interface, in the system's order, as lower-case hexadecimal pairs joined
// by ":"; empty when none qualifies. Entries without an address are skipped, and so are all-zero ones: such an
// address is the same on every machine, so its digest would name no device.
std::string macText(const std::vector<NetworkInterface>& interfaces);

class ZRHardwareInfo {
 public:
  using InterfaceSource = std::function<std::vector<NetworkInterface>()>;

  // Over the system's interfaces and the main bundle's user defaults; created on first use, never destroyed.
  static ZRHardwareInfo& sharedHardwareInfo();

  // `defaults` may be null: the defaults cannot be had.
  ZRHardwareInfo(InterfaceSource interfaces, zrplatform::UserDefaults* defaults);

  std::string macAddress() const;
  std::string deviceIdentifier() const;  // the SHA-1 text of macAddress()
  // The UUID kept under "ZRDeviceIdentifier", made and saved on first use; empty without user defaults.
  std::string deviceIdentifierAppleRecomended() const;

 private:
  InterfaceSource m_interfaces;
  zrplatform::UserDefaults* m_defaults;
};

}  // namespace zrtelemetry
