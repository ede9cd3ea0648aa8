#include "ZRPlayerPlugins.h"

#include "ZRBannerAdSupport.h"
#include "ZRFullScreenAdManager.h"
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
      {"openUrl", notAvailable},              // ZROpenURLSupport
      {"keyboardinput", notAvailable},        // ZRKeyboardInputSupport
      {"metrics", notAvailable},              // ZRMetricsSupport
      {"Buzz", notAvailable},                 // ZRBuzzSupport
      zrshell::ZRPluginFactory::of<ZRFullScreenAdManager>(),
      zrshell::ZRPluginFactory::of<ZRBannerAdSupport>(),
      {"gameCenter", notAvailable},           // ZRGameCenterSupport
      {"os7InAppPurchase", notAvailable},     // ZROS7InAppPurchaseSupport
      {"showMoreGame", notAvailable},         // ZRMoreGamesSupport, given the manager too
      zrshell::ZRPluginFactory::of<ZRPostSupport>(),
  };
  return factories;
}

}  // namespace zrplugins
