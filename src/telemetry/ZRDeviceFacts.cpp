/*
 * Gathers the Linux device facts once, at construction, from os-release, DMI, the machine id, the
 * network interfaces, the locale and ICU. facts() then returns a copy of them with the free memory
 * read afresh on every call. The vendor identifier is derived from the machine id, so it stays the
 * same on a given machine. Without a machine id, it falls back to a random UUID kept in a defaults
 * file.
 */
#include "ZRDeviceFacts.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "ZRAppSettings.h"
#include "ZRBundle.h"
#include "ZRCryptoBase.h"
#include "ZRHardwareInfo.h"
#include "ZRHostFacts.h"
#include "ZRUUID.h"
#include "ZRUserDefaults.h"

namespace zrtelemetry {

namespace linuxfacts {

namespace {

constexpr const char* kVendorSalt = "zestrel player: identifier for vendor";

std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

std::optional<std::string> displayName(const icu::UnicodeString& name, const std::string& code) {
  std::string text;
  name.toUTF8String(text);
  // ICU gives back the code itself when it has no name for it, and that counts here as no name.
  if (text.empty() || text == code) return std::nullopt;
  return text;
}

}  // namespace

std::string osReleaseValue(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Prefix match on "KEY=", so the key "VERSION" does not match a "VERSION_ID" line; the first
    // matching line wins.
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string value = line.substr(key.size() + 1);
    // Strips one pair of matching outer quotes, single or double; e.g. KEY="abc" gives abc, while
    // an unmatched quote is kept.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  // Empty when the key is absent or the file cannot be opened, as with an empty path.
  return {};
}

std::string vendorIdentifier(const std::string& machineIdPath, const std::string& fallbackDefaultsPath) {
  const std::string machineId = firstLine(machineIdPath);
  if (!machineId.empty()) {
    uint8_t digest[zr::kMaxDigestLength];
    // HMAC-SHA1 over the machine id and the fixed salt, so each run on this machine gets the same
    // identifier.
    zr::SHA1_CTX().hmac(kVendorSalt, strlen(kVendorSalt), machineId.data(), machineId.size(), digest);
    return uuidText(digest);
  }
  zrplatform::UserDefaults defaults(fallbackDefaultsPath);
  // Made once and then kept, so later runs without a machine id read the same value back.
  if (auto kept = defaults.string("identifierForVendor")) return *kept;
  const std::string made = newUUID();
  defaults.setString("identifierForVendor", made);
  return made;
}

std::optional<std::string> languageName(const std::string& code) {
  if (code.empty()) return std::nullopt;
  icu::UnicodeString name;
  // Names in US English, e.g. "fr" gives "French"; in countryName the "und" locale names only the
  // region.
  icu::Locale(code.c_str()).getDisplayLanguage(icu::Locale("en", "US"), name);
  return displayName(name, code);
}

std::optional<std::string> countryName(const std::string& code) {
  if (code.empty()) return std::nullopt;
  icu::UnicodeString name;
  icu::Locale("und", code.c_str()).getDisplayCountry(icu::Locale("en", "US"), name);
  return displayName(name, code);
}

std::optional<std::string> timeZoneCountry() {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  if (!zone) return std::nullopt;
  icu::UnicodeString id;
  zone->getID(id);
  char region[8] = {};
  UErrorCode status = U_ZERO_ERROR;
  icu::TimeZone::getRegion(id, region, sizeof region, status);
  // Zones of no country answer with a number, such as "001" for the world.
  if (U_FAILURE(status) || strlen(region) != 2 || !isalpha(static_cast<unsigned char>(region[0]))) return std::nullopt;
  return std::string(region);
}

}  // namespace linuxfacts

namespace {

std::optional<int64_t> freeMemory() {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 on failure; e.g. 1000 available pages of 4096 bytes give 4096000.
  if (pages < 0 || pageSize <= 0) return std::nullopt;
  return static_cast<int64_t>(pages) * pageSize;
}

std::string firstExisting(std::initializer_list<const char*> paths) {
  for (const char* path : paths)
    if (access(path, R_OK) == 0) return path;
  return {};
}

}  // namespace

LinuxDeviceFacts::LinuxDeviceFacts(ProfileKind profile) {
  const zrplatform::PropertyList& info = zrplatform::mainBundleInfo();
  m_fixed.appVersion = info.string("CFBundleVersion");
  m_fixed.userId = info.string(ZRUserIDPlistKey);
  m_fixed.appId = info.string(ZRAppIDPlistKey);
  m_fixed.username = info.string("ZRUsername");
  m_fixed.releaseId = info.string("ZRReleaseID");
  m_fixed.profile = profile;

  m_fixed.osVersion =
      linuxfacts::osReleaseValue(firstExisting({"/etc/os-release", "/usr/lib/os-release"}), "VERSION_ID");
  std::ifstream product("/sys/class/dmi/id/product_name");
  // The whole first line is kept untrimmed; an empty or missing file falls back to the OS name.
  std::getline(product, m_fixed.deviceModel);
  if (m_fixed.deviceModel.empty()) m_fixed.deviceModel = ZRGetOSName();
  m_fixed.machine = ZRGetDeviceModel();
  m_fixed.vendorIdentifier =
      linuxfacts::vendorIdentifier(firstExisting({"/etc/machine-id", "/var/lib/dbus/machine-id"}),
                                   zrplatform::preferencesDirectory() + "/device.plist");
  m_fixed.macAddress = macText(systemNetworkInterfaces());

  m_fixed.languageName = linuxfacts::languageName(ZRGetLanguage());
  std::string country = ZRGetRegion();
  // Without a region in the locale, the host time zone's country is used.
  if (country.empty()) country = linuxfacts::timeZoneCountry().value_or("");
  m_fixed.countryName = linuxfacts::countryName(country);
  // countryCode stays unset when neither source gives a country.
  if (!country.empty()) m_fixed.countryCode = country;
}

DeviceFacts LinuxDeviceFacts::facts() const {
  DeviceFacts facts = m_fixed;
  facts.freeMemory = freeMemory();
  return facts;
}

}  // namespace zrtelemetry
