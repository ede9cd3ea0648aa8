// The shell's Base64 and SHA-1 helpers and the device identifiers built on them.
#include <gtest/gtest.h>
#include <net/if_arp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <streambuf>

#include "TestSupport.h"
#include "ZRHardwareInfo.h"
#include "ZRTelemetryCrypto.h"
#include "ZRUUID.h"
#include "ZRUserDefaults.h"

namespace {

using zrtelemetry::NetworkInterface;
using zrtelemetry::ZRCrypto;

TEST(ZRTelemetryCrypto, Base64FollowsTheDecodingAndEncodingRules) {
  // Lengths zero to six cover each padding case: none, one '=' and two, each with a full trailing
  // group.
  for (const std::string plain : {"", "f", "fo", "foo", "foob", "fooba", "foobar"})
    EXPECT_EQ(ZRCrypto::decodeBase64(ZRCrypto::encodeBase64(plain)), plain) << plain;
  EXPECT_EQ(ZRCrypto::encodeBase64("foobar"), "Zm9vYmFy");
  EXPECT_EQ(ZRCrypto::encodeBase64("fooba"), "Zm9vYmE=");

  struct Decode {
    std::string text;
    std::string bytes;
  };
  // A group without padding and with fewer than four characters is dropped ("QQ", and the "RA" in
  // "QUJDRA"). Spaces, newlines and '*' are skipped. An '=' ends decoding, so "=QUJD" gives
  // nothing and the part after "QUJD=" is ignored. A byte at or above 0x80 empties the whole
  // result.
  const Decode decodes[] = {
      {"QQ==", "A"},        {"QQ", ""},       {"Q Q==", "A"},       {"QUJD\nREVG", "ABCDEF"},
      {"QUJ=", "AB"},       {"Q=", "\x40"},   {"=QUJD", ""},        {"QUJDRA", "ABC"},
      {"QUJD=REVG", "ABC"}, {"\xc3\xa9", ""}, {"QUJD\xc3\xa9", ""}, {"QU*JD", "ABC"},
  };
  for (const auto& d : decodes) EXPECT_EQ(ZRCrypto::decodeBase64(d.text), d.bytes) << d.text;
  // The extra argument does not change how a short padded text is decoded.
  EXPECT_EQ(ZRCrypto::decodeBase64("QQ==", 76), "A");

  // With a line length, a newline follows a group of four once the line has reached that length.
  // So 48 bytes make 64 characters and a newline, 65 in all, while the 49th byte's "eA==" starts a
  // new line with no newline after it.
  EXPECT_EQ(ZRCrypto::encodeBase64("abc", 64), "YWJj");
  const std::string line = ZRCrypto::encodeBase64(std::string(48, 'x'), 64);
  EXPECT_EQ(line.size(), 65u);
  EXPECT_EQ(line.back(), '\n');
  const std::string lines = ZRCrypto::encodeBase64(std::string(49, 'x'), 64);
  EXPECT_EQ(lines.substr(64), "\neA==");
  // A final padded group is a group of four like any other: it ends its line too.
  EXPECT_EQ(ZRCrypto::encodeBase64("A", 4), "QQ==\n");
  // "QUJDRA==" with length 6: after four characters the line is below 6, and after eight it has
  // passed 6, so the single newline comes only at the end.
  EXPECT_EQ(ZRCrypto::encodeBase64("ABCD", 6), "QUJDRA==\n");
}

// A stream that gives `good` bytes, then fails as a broken read does.
class FailingBuffer : public std::streambuf {
 public:
  // The get area exposes exactly `good` bytes of m_data. Once a reader has used them, underflow is
  // called and throws, as a broken read would.
  explicit FailingBuffer(size_t good) : m_data(good, 'a') { setg(m_data.data(), m_data.data(), m_data.data() + good); }

 protected:
  int_type underflow() override { throw std::runtime_error("read error"); }

 private:
  // Owns the bytes that the get area points into, so it must live as long as the stream reads from
  // this buffer.
  std::string m_data;
};

TEST(ZRTelemetryCrypto, Sha1OfTextsAndStreams) {
  // The hex digest is 40 lowercase characters.
  EXPECT_EQ(ZRCrypto::createDigestStringForString("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(ZRCrypto::createDigestStringForString(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");

  std::string data;
  // Multiplying by 7 runs through every char value, and 3000 bytes span many 64-byte SHA-1 blocks.
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i * 7);
  std::istringstream stream(data);
  auto digest = ZRCrypto::createDigestForData(stream);
  ASSERT_TRUE(digest);
  std::istringstream again(data);
  std::string hex;
  // The raw digest bytes are turned into lowercase hex, so the stream result can be compared with
  // the string digest.
  for (unsigned char c : *digest) {
    char pair[3];
    snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  EXPECT_EQ(hex, ZRCrypto::createDigestStringForString(data));

  FailingBuffer broken(2000);
  std::istream failing(&broken);
  // The exception thrown by the stream must come back as an empty result; if it escaped, the test
  // would fail.
  EXPECT_FALSE(ZRCrypto::createDigestForData(failing));
}

TEST(ZRTelemetryCrypto, MacTextIsTheFirstEthernetInterfaceInTheSystemsOrder) {
  const std::string ifb0("\x4e\x1f\x0c\xdd\xee\x01", 6);
  // macText takes the first ARPHRD_ETHER interface in list order whose address is six bytes and
  // not all zero. Here that means lo, the empty wlan0 and zero0 are passed over, and ifb0 wins
  // over eth0 because it comes first.
  const std::vector<NetworkInterface> interfaces = {
      {"lo", ARPHRD_LOOPBACK, std::string(6, '\0')},
      {"wlan0", ARPHRD_ETHER, ""},
      {"zero0", ARPHRD_ETHER, std::string(6, '\0')},  // the same on every machine: no identity
      {"ifb0", ARPHRD_ETHER, ifb0},                   // virtual, but listed first
      {"eth0", ARPHRD_ETHER, "\x11\x22\x33\x44\x55\x66"},
  };
  EXPECT_EQ(zrtelemetry::macText(interfaces), "4e:1f:0c:dd:ee:01");
  EXPECT_EQ(zrtelemetry::macText({}), "");
  // When no interface qualifies, the result is an empty string, the same as for an empty list.
  EXPECT_EQ(zrtelemetry::macText({interfaces[0], interfaces[1], interfaces[2]}), "");
}

TEST(ZRTelemetryCrypto, DeviceIdentifiersAreDigestsOrAKeptUUID) {
  zrtest::TempDir dir;
  const std::string path = dir.str() + "/defaults.plist";
  // The interfaces come from a callable rather than from the system, so the MAC address is fixed
  // for this test.
  auto interfaces = [] {
    return std::vector<NetworkInterface>{{"eth0", ARPHRD_ETHER, "\xaa\xbb\xcc\xdd\xee\xff"}};
  };
  zrplatform::UserDefaults defaults(path);
  zrtelemetry::ZRHardwareInfo info(interfaces, &defaults);
  EXPECT_EQ(info.macAddress(), "aa:bb:cc:dd:ee:ff");
  // deviceIdentifier is the SHA-1 hex of the colon-separated MAC text.
  EXPECT_EQ(info.deviceIdentifier(), ZRCrypto::createDigestStringForString("aa:bb:cc:dd:ee:ff"));

  const std::string first = info.deviceIdentifierAppleRecomended();
  EXPECT_EQ(first.size(), 36u);
  EXPECT_EQ(first.find_first_of("abcdef"), std::string::npos);
  EXPECT_EQ(info.deviceIdentifierAppleRecomended(), first);
  // A later run reads the same file.
  zrplatform::UserDefaults nextRun(path);
  // A new UserDefaults on the same path must return the stored UUID. Without any defaults, the
  // result is empty.
  EXPECT_EQ(zrtelemetry::ZRHardwareInfo(interfaces, &nextRun).deviceIdentifierAppleRecomended(), first);
  EXPECT_EQ(zrtelemetry::ZRHardwareInfo(interfaces, nullptr).deviceIdentifierAppleRecomended(), "");
}

// UUIDs are version 4 and never repeat, in a forked process either: the child does not hand out its parent's next.
TEST(ZRTelemetryCrypto, NewUUIDsAreRandomAndAForkedChildMakesItsOwn) {
  std::set<std::string> made;
  for (int i = 0; i < 1000; ++i) made.insert(zrtelemetry::newUUID());
  // All 1000 are distinct, so none repeat within one process.
  EXPECT_EQ(made.size(), 1000u);
  const std::string one = *made.begin();
  EXPECT_EQ(one.size(), 36u);
  EXPECT_EQ(one[14], '4');
  // Index 19 holds the variant digit, which must be one of 8, 9, A or B, in uppercase.
  EXPECT_NE(std::string("89AB").find(one[19]), std::string::npos) << one;

  // The pipe carries the child's UUID back to the parent for comparison.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    const std::string uuid = zrtelemetry::newUUID();
    // _exit ends the child without running the test framework's exit handlers. Its status is 0
    // only if the whole UUID was written.
    _exit(write(fds[1], uuid.data(), uuid.size()) == static_cast<ssize_t>(uuid.size()) ? 0 : 1);
  }
  // The parent closes its write end, so if the child writes nothing, the read sees end of file
  // instead of waiting.
  close(fds[1]);
  const std::string parents = zrtelemetry::newUUID();
  // The buffer holds exactly 36 bytes with no terminator, so the string below is built with an
  // explicit length.
  char text[36] = {};
  EXPECT_EQ(read(fds[0], text, sizeof text), 36);
  close(fds[0]);
  // Reaps the child so it does not stay behind as a zombie.
  waitpid(child, nullptr, 0);
  EXPECT_NE(std::string(text, sizeof text), parents);
}

}  // namespace
