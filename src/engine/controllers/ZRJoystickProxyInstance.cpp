// The process's one controller proxy, built before main over the null device manager and installed for the
// host's entry points. The host reaches the proxy only through the accessors below, so linking the entry points
// always brings this object, and the proxy with it, into the program.
#include <iostream>  // its stream initialiser runs before the proxy below, whose manager logs on std::cout

#include "ZRJoystickProxy.h"

namespace {

constinit ZRGameControllerProxy* g_installedProxy = nullptr;

struct ProcessProxy {
  ZRJoystickProxy proxy;
  ProcessProxy() { g_installedProxy = &proxy; }
  ~ProcessProxy() {
    if (g_installedProxy == &proxy) g_installedProxy = nullptr;
  }
};

ProcessProxy g_processProxy;

}  // namespace

void ZRSetGameControllerProxy(ZRGameControllerProxy* proxy) { g_installedProxy = proxy; }
ZRGameControllerProxy* ZRGetGameControllerProxy() { return g_installedProxy; }
