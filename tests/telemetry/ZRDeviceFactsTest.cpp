// The Linux device facts: os-release values, a vendor identifier that never shows the machine id, English names
// of locale codes, and the facts of this machine.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "TallyraModelSize.h"
#include "ZRDeviceFacts.h"

namespace {

using namespace zrtelemetry;

// Quoted values come back without their quotes, whether double (VERSION_ID) or single (X), and
// bare values stay as written.
TEST(ZRDeviceFacts, OsReleaseValuesLoseTheirQuotes) {
  zrtest::TempDir dir;
  const std::string path =
      dir.write("os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\nX='5.1'\n");
  EXPECT_EQ(linuxfacts::osReleaseValue(path, "VERSION_ID"), "12");
  EXPECT_EQ(linuxfacts::osReleaseValue(path, "ID"), "debian");
  EXPECT_EQ(linuxfacts::osReleaseValue(path, "X"), "5.1");
  // VERSION is only a prefix of VERSION_ID, so the empty result shows that keys match whole, not
  // by prefix.
  EXPECT_EQ(linuxfacts::osReleaseValue(path, "VERSION"), "");
  // A file that cannot be read gives the same empty string as a missing key, not an error.
  EXPECT_EQ(linuxfacts::osReleaseValue(dir.str() + "/missing", "ID"), "");
}

TEST(ZRDeviceFacts, TheVendorIdentifierIsAStableDigestOfTheMachineId) {
  zrtest::TempDir dir;
  const std::string machineId = "3d1219b8c0de4a6f9a1e2b3c4d5e6f70";
  const std::string idFile = dir.write("machine-id", machineId + "\n");
  const std::string fallback = dir.str() + "/device.plist";
  const std::string vendor = linuxfacts::vendorIdentifier(idFile, fallback);
  // The result has the 8-4-4-4-12 UUID shape: 36 characters, with the version digit '4' at index
  // 14.
  EXPECT_EQ(vendor.size(), 36u);
  EXPECT_EQ(vendor[14], '4');
  // No lowercase hex letters may appear, so any letters in the result are uppercase.
  EXPECT_EQ(vendor.find_first_of("abcdef"), std::string::npos);
  EXPECT_EQ(linuxfacts::vendorIdentifier(idFile, fallback), vendor);
  std::string hex;
  // Hyphens are dropped and letters lowercased, so the search below would find the machine id's
  // opening characters in the form the file holds them.
  for (char c : vendor)
    if (c != '-') hex += static_cast<char>(tolower(c));
  EXPECT_EQ(hex.find(machineId.substr(0, 8)), std::string::npos);
  // A different machine id must give a different identifier, so the result depends on the id's
  // content.
  EXPECT_NE(linuxfacts::vendorIdentifier(dir.write("other-id", "ffff\n"), fallback), vendor);

  // Without a machine id, one made up once and kept.
  const std::string kept = linuxfacts::vendorIdentifier(dir.str() + "/none", fallback);
  EXPECT_EQ(kept.size(), 36u);
  // The second call must read back the identifier the first call stored at the fallback path, not
  // make a new one.
  EXPECT_EQ(linuxfacts::vendorIdentifier(dir.str() + "/none", fallback), kept);
}

TEST(ZRDeviceFacts, LocaleCodesGetTheirEnglishNames) {
  EXPECT_EQ(linuxfacts::languageName("de"), "German");
  EXPECT_EQ(linuxfacts::languageName("en"), "English");
  EXPECT_EQ(linuxfacts::countryName("AT"), "Austria");
  EXPECT_EQ(linuxfacts::countryName("US"), "United States");
  // An empty code gives no name at all, which is a different result from an empty string.
  EXPECT_FALSE(linuxfacts::languageName(""));
  EXPECT_FALSE(linuxfacts::countryName(""));
  setenv("TZ", "Europe/Vienna", 1);
  // The country comes from the TZ zone name: Europe/Vienna maps to AT, while UTC names no country.
  EXPECT_EQ(linuxfacts::timeZoneCountry(), "AT");
  setenv("TZ", "UTC", 1);
  EXPECT_FALSE(linuxfacts::timeZoneCountry());
  // TZ is removed again so the zone set here does not reach later tests in this process.
  unsetenv("TZ");
}

TEST(ZRDeviceFacts, ThisMachinesFactsAreFilledIn) {
  // de_AT.UTF-8 is expected to give language de (German) from before the underscore and country AT
  // (Austria) from after it.
  setenv("LANG", "de_AT.UTF-8", 1);
  const DeviceFacts facts = LinuxDeviceFacts(ProfileKind::AdHoc).facts();
  EXPECT_EQ(facts.profile, ProfileKind::AdHoc);
  EXPECT_FALSE(facts.osVersion.empty());
  EXPECT_FALSE(facts.deviceModel.empty());
  EXPECT_FALSE(facts.machine.empty());
  EXPECT_EQ(facts.vendorIdentifier.size(), 36u);
  // freeMemory is optional: it must hold a value, and that value must be above zero.
  EXPECT_TRUE(facts.freeMemory && *facts.freeMemory > 0);
  EXPECT_EQ(facts.languageName, "German");
  EXPECT_EQ(facts.countryName, "Austria");
  EXPECT_EQ(facts.countryCode, "AT");
  unsetenv("LANG");
}

}  // namespace

// The whole gibibytes are rounded down, then raised to the next power of two strictly above. For
// example, 3 GiB gives 3, then 4GB; 4 GiB gives 8GB; GiB - 1 gives 0, then 1GB. From 256 GiB up,
// including UINT64_MAX, there is no text.
TEST(ZRDeviceFacts, TheModelSizeIsTheNextPowerOfTwoAboveTheWholeGibibytes) {
  constexpr uint64_t GiB = uint64_t{1} << 30;
  const struct {
    uint64_t bytes;
    std::optional<std::string> text;
  } cases[] = {
      {0, "1GB"},          {GiB - 1, "1GB"},    {GiB, "2GB"},         {3 * GiB, "4GB"},
      {4 * GiB, "8GB"},    {127 * GiB, "128GB"}, {128 * GiB, "256GB"}, {255 * GiB + GiB - 1, "256GB"},
      {256 * GiB, std::nullopt}, {UINT64_MAX, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(zrtelemetry::modelSizeText(c.bytes), c.text) << c.bytes;
}

// "/" and "/." name one file system, so the total must not change. One path that cannot be queried
// makes the whole total empty.
TEST(ZRDeviceFacts, EachFileSystemCountsOnceInTheModelSize) {
  const auto once = zrtelemetry::fileSystemsTotalBytes({"/"});
  ASSERT_TRUE(once.has_value());
  EXPECT_GT(*once, 0u);
  EXPECT_EQ(zrtelemetry::fileSystemsTotalBytes({"/", "/."}), once);
  EXPECT_EQ(zrtelemetry::fileSystemsTotalBytes({"/", "/no/such/folder"}), std::nullopt);
  // modelSizeString may give nothing only when the root file system alone reaches 256 GiB, the
  // size at which modelSizeText gives no text.
  EXPECT_TRUE(zrtelemetry::modelSizeString().has_value() || *once >= (uint64_t{256} << 30));
}
