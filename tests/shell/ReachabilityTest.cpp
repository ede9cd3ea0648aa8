// Reachability: the status computed from flags, the flags read from the kernel's routes, and the notifier fed
// through a socket pair; and the provisioning profile's distribution kind.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TestSupport.h"
#include "ZRMainLoop.h"
#include "ZRNotificationCenter.h"
#include "ZRProvisioningProfile.h"
#include "ZRReachability.h"
#include "ZRRouteTable.h"
#include "ZRShellNotifications.h"

namespace {

using zrshell::ZRReachability;

// Pairs raw flag words with the status networkStatusForFlags must give; statuses run 0 to 2, the
// same range the real-machine test accepts.
TEST(Reachability, StatusFromFlags) {
  const std::pair<uint32_t, int> network[] = {{0x2, 1}, {0x40002, 2}, {0x6, 0}, {0xE, 1},
                                              {0x2E, 1}, {0x3E, 0}, {0x0, 0}, {0x40000, 0}};
  for (const auto& [flags, status] : network) EXPECT_EQ(ZRReachability::networkStatusForFlags(flags), status) << flags;
  // 0x20002 gives 1 while each of its two set bits on its own gives 0, so the local Wi-Fi status
  // needs both.
  EXPECT_EQ(ZRReachability::localWiFiStatusForFlags(0x20002), 1);
  EXPECT_EQ(ZRReachability::localWiFiStatusForFlags(0x2), 0);
  EXPECT_EQ(ZRReachability::localWiFiStatusForFlags(0x20000), 0);
}

// routeFlagsFor picks, from a route listing in the kernel's tab-separated layout, the route that
// would carry the address, and turns it into reachability flags, asking the callback whether that
// route's interface is cellular.
TEST(Reachability, FlagsFromTheRouteThatWouldCarryTheAddress) {
  const std::string table =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"   // default via 192.168.0.1
      "wwan0\t00000000\t0100000A\t0003\t0\t0\t50\t00000000\t0\t0\t0\n"   // a better default, cellular
      "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t0000FFFF\t0\t0\t0\n"   // 192.168.0.0/16, direct
      "eth1\t0000FEA9\t00000000\t0000\t0\t0\t0\t0000FFFF\t0\t0\t0\n";    // 169.254.0.0/16, down
  // Only wwan0 counts as cellular, so only routes through it can add kZRIsWWAN.
  auto cellular = [](const std::string& interface) { return interface == "wwan0"; };
  // inet_pton leaves s_addr in network byte order; a text that fails to parse leaves zero, since
  // the address is value-initialised.
  auto address = [](const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
  };
  using namespace zrshell;
  // Both default routes match; the expected kZRIsWWAN shows the wwan0 route with metric 50 wins
  // over eth0's 100.
  EXPECT_EQ(routeFlagsFor(address("0.0.0.0"), table, cellular), kZRReachable | kZRIsWWAN);
  // The /16 route on eth0 matches and is preferred over both defaults; eth0 is not cellular, so
  // there is no WWAN bit.
  EXPECT_EQ(routeFlagsFor(address("192.168.7.9"), table, cellular), kZRReachable | kZRIsDirect);
  EXPECT_EQ(routeFlagsFor(address("169.254.0.0"), table, cellular), kZRReachable | kZRIsWWAN);  // its route is down
  // A header with no routes gives no flags at all.
  EXPECT_EQ(routeFlagsFor(address("0.0.0.0"), "Iface\tDestination\n", cellular), 0u);
  EXPECT_EQ(routeFlagsFor(address("0.0.0.0"), "Iface\nlo\tzz\t00\n", cellular), 0u);  // unreadable lines
}

// Flags set by the test; the change signal is one end of a socket pair.
class PairSource : public zrshell::ZRReachabilitySource {
 public:
  // The source does not own the descriptor: closeChanges only counts, and the test closes both
  // ends of the pair itself.
  explicit PairSource(int fd, uint32_t* flags) : m_fd(fd), m_flags(flags) {}
  // Reads through the pointer on every call, so assigning to the test's flags variable changes
  // what the next query sees.
  std::optional<uint32_t> flags() override { return *m_flags; }
  int openChanges() override { return m_fd; }
  // Reads without blocking until nothing is left, so one wake-up consumes every byte written, both
  // bytes of "xy" included.
  void drainChanges() override {
    char buffer[64];
    while (recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
  }
  void closeChanges() override { ++closed; }
  int closed = 0;

 private:
  int m_fd;
  uint32_t* m_flags;
};

// One end of the socket pair is the change signal watched by the main loop; writes to the other
// end stand for routing messages, while the flags variable decides what each wake-up reads.
TEST(Reachability, TheNotifierPostsOnceForAChangeAndNothingOnceStopped) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  zrplatform::MainLoop loop;
  zrplatform::NotificationCenter center;
  uint32_t flags = zrshell::kZRReachable;
  auto source = std::make_unique<PairSource>(pair[0], &flags);
  PairSource* sourceView = source.get();
  // The reachability takes ownership of the source, which is why sourceView is kept to read closed
  // afterwards.
  ZRReachability reachability(std::move(source), false, &loop, &center);
  std::vector<const void*> posts;
  // Records each post's object; the later expectation requires it to be the reachability itself,
  // posted once.
  center.addObserver(zrshell::ZRNetworkReachabilityChangedNotification, nullptr,
                     [&](const zrplatform::Notification& n) { posts.push_back(n.object); });
  ASSERT_TRUE(reachability.startNotifier());
  // Status 1 comes from flags of kZRReachable alone.
  EXPECT_EQ(reachability.currentReachabilityStatus(), 1);

  // A byte arrives but the flags are unchanged, and no post follows: the notifier posts only when
  // the flags it reads differ.
  ASSERT_EQ(write(pair[1], "x", 1), 1);  // a routing message that changes nothing
  loop.runOnce(0.5);
  EXPECT_TRUE(posts.empty());
  flags = zrshell::kZRReachable | zrshell::kZRIsWWAN;
  ASSERT_EQ(write(pair[1], "xy", 2), 2);
  loop.runOnce(0.5);
  // A further non-waiting turn lets work scheduled during the first turn run before the post is
  // checked.
  loop.runOnce(0);
  EXPECT_EQ(posts, std::vector<const void*>{&reachability});
  EXPECT_EQ(reachability.currentReachabilityStatus(), 2);

  // Stopping is expected to close the change signal exactly once.
  reachability.stopNotifier();
  EXPECT_EQ(sourceView->closed, 1);
  flags = 0;
  ASSERT_EQ(write(pair[1], "z", 1), 1);
  // The write after stopping is no longer watched, so no post follows; the status query still
  // reads the source directly and gives 0 for the cleared flags.
  loop.runOnce(0.05);
  EXPECT_EQ(posts.size(), 1u);
  EXPECT_EQ(reachability.currentReachabilityStatus(), 0);
  close(pair[0]);
  close(pair[1]);
}

// Runs on the machine's real routes, so the status is only range-checked; an empty host name gives
// no reachability, while a numeric loopback address does.
TEST(Reachability, TheRealNotifierStartsOnTheMachinesRoutes) {
  auto internet = ZRReachability::reachabilityForInternetConnection();
  ASSERT_TRUE(internet);
  const int status = internet->currentReachabilityStatus();
  EXPECT_TRUE(status >= 0 && status <= 2);
  EXPECT_FALSE(internet->connectionRequired());
  EXPECT_TRUE(internet->startNotifier());
  internet->stopNotifier();
  EXPECT_FALSE(ZRReachability::reachabilityWithHostName(""));
  EXPECT_TRUE(ZRReachability::reachabilityWithHostName("127.0.0.1"));
}

// The profile's property list sits between leading and trailing bytes; expectations tie the kind
// to its contents: a true get-task-allow with devices gives 0, false with devices gives 1, and
// false with no devices gives 2.
TEST(ProvisioningProfile, TheKindComesFromEntitlementsAndDevices) {
  // Passing the length keeps the bytes after the embedded zero, 17 in all, which a plain C-string
  // constructor would cut off.
  const std::string head = std::string("\x30\x82\x1f\x00 signed data ", 17) + "<?xml version=\"1.0\"?><plist><dict>"
                           "<key>Name</key><string>Demo Profile</string>";
  // Likewise 27 bytes, keeping what follows the zero byte after "</plist>".
  const std::string tail = std::string("</dict></plist>\x00\xa0 signature", 27);
  auto entitlements = [](bool debug) {
    return std::string("<key>Entitlements</key><dict><key>application-identifier</key><string>ABC.org.demo</string>"
                       "<key>get-task-allow</key>") + (debug ? "<true/>" : "<false/>") + "</dict>";
  };
  const std::string devices = "<key>ProvisionedDevices</key><array><string>0000</string></array>";
  const std::string certificates = "<key>DeveloperCertificates</key><array><data>AQID</data></array>";
  struct Case {
    std::string content;
    // Every case with -1 must make initWithContentsOfFile return null.
    int type;  // -1: no profile
  } cases[] = {
      {head + entitlements(true) + devices + certificates + tail, 0},
      {head + entitlements(false) + devices + tail, 1},
      {head + entitlements(false) + tail, 2},
      {head + entitlements(false), -1},                  // no "</plist>"
      {"<plist><dict></dict></plist>", -1},              // no "<?xml version="
      {"<?xml version=\"1.0\"?><plist><dict><key>x</key></plist>", -1},  // not a property list
  };
  zrtest::TempDir dir;
  for (const auto& c : cases) {
    // Each case overwrites the same file, so the path stays the same while the content changes.
    const std::string path = dir.write("embedded.mobileprovision", c.content);
    auto profile = zrshell::ZRProvisioningProfile::initWithContentsOfFile(path);
    // Presence is asserted first so the member checks below run only on a parsed profile; null
    // cases then move on to the next.
    ASSERT_EQ(profile != nullptr, c.type >= 0) << c.content;
    if (!profile) continue;
    EXPECT_EQ(profile->type(), c.type);
    EXPECT_EQ(profile->name(), "Demo Profile");
    EXPECT_EQ(profile->applicationIdentifier(), "ABC.org.demo");
    EXPECT_EQ(profile->path(), path);
  }
  // Certificates without provisioned devices still parse; the expectation is the raw bytes of the
  // data element, not its text.
  auto withCertificates = zrshell::ZRProvisioningProfile::initWithContentsOfFile(
      dir.write("p", head + entitlements(true) + certificates + tail));
  ASSERT_TRUE(withCertificates);
  EXPECT_EQ(withCertificates->developerCertificates(), std::vector<std::string>{"\x01\x02\x03"});
  // A file that does not exist gives null rather than a profile.
  EXPECT_FALSE(zrshell::ZRProvisioningProfile::initWithContentsOfFile(dir.str() + "/missing"));
}

}  // namespace
