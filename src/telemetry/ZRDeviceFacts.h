// What the metrics header and the analytics facts say about the device and the game: a provider interface, so
// tests give fixed facts, and the provider that reads them from Linux.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zrtelemetry {

// How the game was distributed, from the provisioning profile in its bundle. A profile that cannot be read counts
// as Development.
enum class ProfileKind { None, Development, AdHoc, Store };

struct DeviceFacts {
  // The bundle's Info.plist: "CFBundleVersion", "ZRUserID", "ZRAppID", "ZRUsername", "ZRReleaseID".
  std::optional<std::string> appVersion;
  std::optional<std::string> userId;
  std::optional<std::string> appId;
  std::optional<std::string> username;
  std::optional<std::string> releaseId;
  ProfileKind profile = ProfileKind::None;

  std::string osVersion;         // e.g. "12"
  std::string deviceModel;       // the machine's model as its maker names it
  std::string machine;           // the hardware name, e.g. "x86_64"
  std::string vendorIdentifier;  // a UUID text, the same for every game of this player on this machine
  std::string macAddress;        // the MAC text; empty when there is none
  std::optional<int64_t> freeMemory;
  std::optional<std::string> languageName;  // English names, e.g. "English", "United States"
  std::optional<std::string> countryName;
  std::optional<std::string> countryCode;  // e.g. "US"
};

class DeviceFactsProvider {
 public:
  virtual ~DeviceFactsProvider() = default;
  virtual DeviceFacts facts() const = 0;
};

// Reads the bundle's Info.plist, os-release, DMI, uname, the machine id, the network interfaces, the locale and
// the time zone once, and the free memory at every call. The profile kind comes from whoever read the bundle's
// profile.
class LinuxDeviceFacts : public DeviceFactsProvider {
 public:
  explicit LinuxDeviceFacts(ProfileKind profile);
  DeviceFacts facts() const override;

 private:
  DeviceFacts m_fixed;
};

namespace linuxfacts {

// The value of `key` in an os-release file, without its quotes; empty when absent.
std::string osReleaseValue(const std::string& path, const std::string& key);
// A UUID text derived from the machine id and a constant of this player, so the machine id itself never leaves
// the machine; a UUID kept in `fallbackDefaultsPath` when the machine has no id.
std::string vendorIdentifier(const std::string& machineIdPath, const std::string& fallbackDefaultsPath);
// English display names of a language code and a country code ("de" -> "German", "AT" -> "Austria").
std::optional<std::string> languageName(const std::string& code);
std::optional<std::string> countryName(const std::string& code);
// The country of the system's time zone ("Europe/Vienna" -> "AT"); nothing for zones of no country.
std::optional<std::string> timeZoneCountry();

}  // namespace linuxfacts

}  // namespace zrtelemetry
