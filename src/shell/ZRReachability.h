// Whether the network can be reached, and how: 0 not reachable, 1 through Wi-Fi (any link that is not
// cellular), 2 through a cellular link. Started, a notifier watches the kernel's routing messages on the main
// loop and posts ZRNetworkReachabilityChangedNotification (object: the reachability) whenever the flags change;
// observers then ask currentReachabilityStatus().
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ZRMainLoop.h"

namespace zrplatform {
class NotificationCenter;
}

namespace zrshell {

// Where a reachability's flags and its change signals come from.
class ZRReachabilitySource {
 public:
  virtual ~ZRReachabilitySource() = default;
  // The current flags, nothing when they cannot be read.
  virtual std::optional<uint32_t> flags() = 0;
  // Starts watching for changes: a descriptor that turns readable when something may have changed; -1 on failure.
  virtual int openChanges() = 0;
  // Reads away what made the descriptor readable.
  virtual void drainChanges() = 0;
  virtual void closeChanges() = 0;
};

class ZRReachability {
 public:
  // A name that is an IPv4 address is judged by its own route; any other name by the default route, since the
  // route to it is known only once it has been resolved. Null for an empty name.
  static std::unique_ptr<ZRReachability> reachabilityWithHostName(const std::string& name);
  static std::unique_ptr<ZRReachability> reachabilityWithAddress(const sockaddr_in& address);
  // The default route (0.0.0.0).
  static std::unique_ptr<ZRReachability> reachabilityForInternetConnection();
  // The link-local network (169.254.0.0), reachable only directly.
  static std::unique_ptr<ZRReachability> reachabilityForLocalWiFi();

  ZRReachability(std::unique_ptr<ZRReachabilitySource> source, bool localWiFi,
                 zrplatform::MainLoop* loop = nullptr, zrplatform::NotificationCenter* center = nullptr);
  ~ZRReachability();
  ZRReachability(const ZRReachability&) = delete;
  ZRReachability& operator=(const ZRReachability&) = delete;

  // Main thread. False when the change signals cannot be watched.
  bool startNotifier();
  void stopNotifier();
  int currentReachabilityStatus() const;
  bool connectionRequired() const;

  static int networkStatusForFlags(uint32_t flags);
  static int localWiFiStatusForFlags(uint32_t flags);

 private:
  void changed();

  std::unique_ptr<ZRReachabilitySource> m_source;
  bool m_localWiFiRef;
  zrplatform::MainLoop* m_loop;
  zrplatform::NotificationCenter* m_center;
  zrplatform::MainLoop::Id m_watch = 0;
  std::optional<uint32_t> m_lastFlags;
};

}  // namespace zrshell
