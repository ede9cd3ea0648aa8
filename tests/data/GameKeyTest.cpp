// The game key: the ids and the key text from the bundle's Info.plist, HMAC-SHA-256, built once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "DataTestSupport.h"
#include "TestSupport.h"
#include "ZRAppSettings.h"
#include "ZRBundle.h"
#include "ZRCrypto.h"

namespace {

using zrdatatest::toHex;

// Fills a buffer of the fixed key length and returns it as hex for comparison with literal
// strings.
std::string gameKeyHex(int64_t userId, int64_t appId, const std::string& keyText) {
  uint8_t key[ZRCrypto::kGameKeyLength];
  ZRCrypto::makeGameKey(userId, appId, keyText, key);
  return toHex(key, sizeof key);
}

// Wraps the given key/value elements in a minimal plist dictionary; the caller supplies
// well-formed pairs.
std::string plist(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
         "</dict>\n</plist>\n";
}

TEST(GameKey, DefaultKeyTextIsTheBuiltInCertificate) {
  const std::string& text = ZRCrypto::defaultGameKeyText();
  // Only the length and the PEM delimiters are checked, not the certificate body.
  EXPECT_EQ(text.size(), 940u);
  EXPECT_EQ(text.rfind("-----BEGIN CERTIFICATE-----\n", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 26), "-----END CERTIFICATE-----\n");
}

// Expected keys computed independently (HMAC-SHA-256 of the two decimal ids under the key text).
TEST(GameKey, DerivedFromTheIdsAndTheKeyText) {
  // Negative ids and the 64-bit extremes check that the signed decimal form of each id feeds the
  // HMAC.
  const struct {
    int64_t userId, appId;
    std::string keyText;
    const char* hex;
  } cases[] = {
      {0, 0, ZRCrypto::defaultGameKeyText(), "b479c8fafeaacda5650b960573a707f7a4aa7eb48b8b95eb97b19feb1a5dc9f5"},
      {1001, 42, ZRCrypto::defaultGameKeyText(), "9a6bd998df1d08164e916d51e28f6c94b5f000248ee1421448335822ea6a6558"},
      {12, 345, "fixture key text\nsecond line\n", "4778ae3562f4d18e017bd3e0c1af27dcaf2ea881a22f1c7ff159125d4d674762"},
      {-7, 42, "k", "4133c74fb628ea22cb0815544150039ef11e4fa61af17a030dc1a8a04b81c7b1"},
      {INT64_MIN, INT64_MAX, "k", "9db86b4c3a845f38cca7ce50574e8c4eeeaddfa8e26cef3cf288c7e6eb522b88"},
  };
  for (const auto& c : cases) EXPECT_EQ(gameKeyHex(c.userId, c.appId, c.keyText), c.hex) << c.userId << c.appId;
}

TEST(GameKey, SettingsComeFromTheMainBundle) {
  zrtest::TempDir bundle;
  // The user id is given as an integer and the app id as a numeric string; both read as numbers.
  bundle.write("Info.plist", plist("<key>ZRUserID</key><integer>-5</integer>\n"
                                   "<key>ZRAppID</key><string>77</string>\n"
                                   "<key>ZRGameKeyText</key><string>another text</string>\n"));
  // The getters below are called after each bundle switch and return new values each time, so
  // these settings are read anew on every call.
  zrplatform::setMainBundle(bundle.str());
  EXPECT_EQ(getZestrlUserID(), -5);
  EXPECT_EQ(getZestrelAppID(), 77);
  EXPECT_EQ(ZRCrypto::gameKeyText(), "another text");

  zrtest::TempDir bare;
  // A non-numeric app id reads as 0, and a missing user id and a missing key text fall back to 0
  // and the built-in text.
  bare.write("Info.plist", plist("<key>ZRAppID</key><string>not a number</string>\n"));
  zrplatform::setMainBundle(bare.str());
  EXPECT_EQ(getZestrlUserID(), 0);
  EXPECT_EQ(getZestrelAppID(), 0);
  EXPECT_EQ(ZRCrypto::gameKeyText(), ZRCrypto::defaultGameKeyText());

  zrtest::TempDir empty;  // no Info.plist at all
  zrplatform::setMainBundle(empty.str());
  EXPECT_EQ(getZestrlUserID(), 0);
  EXPECT_EQ(ZRCrypto::gameKeyText(), ZRCrypto::defaultGameKeyText());
}

// The only test that builds the process's game key: from the fixture bundle, once, unchanged afterwards.
TEST(GameKey, BuiltOnceFromTheFixtureBundleAndUsedByDecrypt) {
  zrplatform::setMainBundle(zrtest::fixturePath("data/keybundle").string());
  // The third case above yields the same hex, so the fixture bundle's settings must produce that
  // key.
  const uint8_t* key = ZRCrypto::getGameKey();
  EXPECT_EQ(toHex(key, ZRCrypto::kGameKeyLength), "4778ae3562f4d18e017bd3e0c1af27dcaf2ea881a22f1c7ff159125d4d674762");

  zrtest::TempDir other;
  other.write("Info.plist", plist("<key>ZRUserID</key><integer>1</integer>\n"));
  zrplatform::setMainBundle(other.str());
  // After switching to a bundle with other settings, getGameKey still returns the same bytes, so
  // the key is built on the first call and kept.
  EXPECT_EQ(toHex(ZRCrypto::getGameKey(), ZRCrypto::kGameKeyLength), toHex(key, ZRCrypto::kGameKeyLength));

  std::string plain = "<project title=\"t\"/>";
  // Padded with spaces to 32 bytes, the way the enciphered() helper in the reader tests pads plain
  // text.
  plain.resize(32, ' ');
  std::unique_ptr<uint8_t, decltype(&free)> enciphered(ZRCrypto::encrypt(plain.data(), plain.size(), key), free);
  ASSERT_TRUE(enciphered);
  // decrypt takes no key argument, so getting the plain text back shows that it uses the process's
  // game key.
  std::unique_ptr<uint8_t, decltype(&free)> back(ZRCrypto::decrypt(enciphered.get(), plain.size()), free);
  ASSERT_TRUE(back);
  // The result is read as a NUL-terminated string, so the decrypt buffer must hold a terminator
  // after the 32 bytes.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back.get())), plain);
}

}  // namespace
