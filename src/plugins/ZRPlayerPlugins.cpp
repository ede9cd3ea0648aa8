#include "ZRPlayerPlugins.h"

#include "ZRBannerAdSupport.h"
#include "ZRBuzzSupport.h"
#include "ZRFullScreenAdManager.h"
#include "ZRKeyboardInputSupport.h"
#include "ZRMetricsSupport.h"
#include "ZRMoreGamesSupport.h"
#include "ZROS7InAppPurchaseSupport.h"
#include "ZROpenURLSupport.h"
#include "ZRPostSupport.h"

namespace zrplugins {

namespace {

// The entry of a plug-in whose class the player does not have yet: nothing is made under its identifier. Each
// becomes `ZRPluginFactory::of<Class>()` when its class arrives.
std::shared_ptr<zrshell::ZRPluginSupport> notAvailable(zrshell::ZRGameViewController*, zrshell::ZRPluginManager&) {
  return nullptr;
}

}  // namespace

const std::vector<zrshell::ZRPluginFactory>& playerPluginFactories() {
  static const std::vector<zrshell::ZRPluginFactory> factories = {
      zrshell::ZRPluginFactory::of<ZROpenURLSupport>(),
      zrshell::ZRPluginFactory::of<ZRKeyboardInputSupport>(),
      zrshell::ZRPluginFactory::of<ZRMetricsSupport>(),
      zrshell::ZRPluginFactory::of<ZRBuzzSupport>(),
      zrshell::ZRPluginFactory::of<ZRFullScreenAdManager>(),
      zrshell::ZRPluginFactory::of<ZRBannerAdSupport>(),
      {"gameCenter", notAvailable},           // ZRGameCenterSupport
      zrshell::ZRPluginFactory::of<ZROS7InAppPurchaseSupport>(),
      zrshell::ZRPluginFactory::of<ZRMoreGamesSupport>(),
      zrshell::ZRPluginFactory::of<ZRPostSupport>(),
  };
  return factories;
}

}  // namespace zrplugins
