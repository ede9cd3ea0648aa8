/*
 * Tells whether an IPv4 address can be reached, judged from the kernel's routing table, and posts
 * a notification when that answer changes. A route source reads the flags for its address and
 * opens a netlink socket that becomes readable on link, address and route changes. The
 * reachability object watches that socket on a main loop and re-reads the flags on each wake-up,
 * posting only when they differ from the last read. Status queries read the flags afresh each
 * time.
 */
#include "ZRReachability.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ZRNotificationCenter.h"
#include "ZRRouteTable.h"
#include "ZRShellNotifications.h"

namespace zrshell {

namespace {

// The kernel's routes to one IPv4 address; changes come as routing messages on a netlink socket.
class RouteSource : public ZRReachabilitySource {
 public:
  explicit RouteSource(uint32_t address) : m_address(address) {}
  ~RouteSource() override { closeChanges(); }

  std::optional<uint32_t> flags() override {
    std::ifstream file("/proc/net/route");
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    // Each call reads the whole file again, so every answer reflects the table at that moment; an
    // unreadable file gives no flags.
    return routeFlagsFor(m_address, text.str(), isCellularInterface);
  }

  int openChanges() override {
    // Opening twice hands back the same socket.
    if (m_socket >= 0) return m_socket;
    m_socket = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (m_socket < 0) return -1;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_IFADDR | RTMGRP_IPV6_ROUTE;
    // When binding fails, the socket is closed and -1 is returned, which startNotifier takes as
    // failure.
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) closeChanges();
    return m_socket;
  }

  void drainChanges() override {
    char buffer[8192];
    // Reads and throws away every pending message. Their contents are never used, only the flags
    // read afterwards.
    while (m_socket >= 0 && recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
  }

  void closeChanges() override {
    if (m_socket >= 0) close(m_socket);
    m_socket = -1;
  }

 private:
  uint32_t m_address;
  int m_socket = -1;
};

std::unique_ptr<ZRReachability> forAddress(uint32_t address, bool localWiFi) {
  return std::make_unique<ZRReachability>(std::make_unique<RouteSource>(address), localWiFi);
}

}  // namespace

std::unique_ptr<ZRReachability> ZRReachability::reachabilityWithHostName(const std::string& name) {
  if (name.empty()) return nullptr;
  in_addr numeric{};
  // A name that is not a dotted IPv4 literal is not looked up: it gets address 0, the same as
  // reachabilityForInternetConnection.
  return forAddress(inet_pton(AF_INET, name.c_str(), &numeric) == 1 ? numeric.s_addr : 0, false);
}

std::unique_ptr<ZRReachability> ZRReachability::reachabilityWithAddress(const sockaddr_in& address) {
  return forAddress(address.sin_addr.s_addr, false);
}

std::unique_ptr<ZRReachability> ZRReachability::reachabilityForInternetConnection() { return forAddress(0, false); }

std::unique_ptr<ZRReachability> ZRReachability::reachabilityForLocalWiFi() {
  return forAddress(htonl(0xA9FE0000), true);  // 169.254.0.0
}

ZRReachability::ZRReachability(std::unique_ptr<ZRReachabilitySource> source, bool localWiFi,
                               zrplatform::MainLoop* loop, zrplatform::NotificationCenter* center)
    : m_source(std::move(source)),
      m_localWiFiRef(localWiFi),
      m_loop(loop ? loop : &zrplatform::mainLoop()),
      m_center(center ? center : &zrplatform::defaultCenter()) {}

ZRReachability::~ZRReachability() { stopNotifier(); }

bool ZRReachability::startNotifier() {
  if (m_watch) return true;
  const int fd = m_source->openChanges();
  if (fd < 0) return false;
  // The flags are taken before watching begins, so the first change is compared with the state at
  // start.
  m_lastFlags = m_source->flags();
  // The callback holds a bare this; stopNotifier, which the destructor calls, removes the watch
  // before the object goes.
  m_watch = m_loop->watchReadable(fd, [this] { changed(); });
  return true;
}

// The loop the notifier was started on is the one it is taken off: the watch is its own.
void ZRReachability::stopNotifier() {
  if (!m_watch) return;
  m_loop->unwatch(m_watch);
  m_watch = 0;
  m_source->closeChanges();
}

void ZRReachability::changed() {
  m_source->drainChanges();
  std::optional<uint32_t> flags = m_source->flags();
  // Unreadable flags compare equal only to unreadable flags, so a switch between readable and
  // unreadable is posted too.
  if (flags == m_lastFlags) return;
  m_lastFlags = flags;
  m_center->post(ZRNetworkReachabilityChangedNotification, this);
}

int ZRReachability::currentReachabilityStatus() const {
  std::optional<uint32_t> flags = m_source->flags();
  if (!flags) return 0;
  return m_localWiFiRef ? localWiFiStatusForFlags(*flags) : networkStatusForFlags(*flags);
}

bool ZRReachability::connectionRequired() const {
  std::optional<uint32_t> flags = m_source->flags();
  return flags && (*flags & kZRConnectionRequired);
}

int ZRReachability::networkStatusForFlags(uint32_t flags) {
  if (!(flags & kZRReachable)) return 0;
  if (flags & kZRIsWWAN) return 2;
  if (!(flags & kZRConnectionRequired)) return 1;
  // For example, reachable plus connection required plus on traffic, with no intervention
  // required, gives 1. Reachable with the WWAN flag gives 2 whatever else is set.
  if ((flags & (kZRConnectionOnTraffic | kZRConnectionOnDemand)) && !(flags & kZRInterventionRequired)) return 1;
  return 0;
}

int ZRReachability::localWiFiStatusForFlags(uint32_t flags) {
  // Both reachable and direct are needed; reachable alone gives 0.
  return (flags & kZRReachable) && (flags & kZRIsDirect) ? 1 : 0;
}

}  // namespace zrshell
