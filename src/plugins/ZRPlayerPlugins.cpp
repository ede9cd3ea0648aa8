#include "ZRPlayerPlugins.h"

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
      {"fullscreenadmanager", notAvailable},  // ZRFullScreenAdManager
      {"bannerAd", notAvailable},             // ZRBannerAdSupport, given the manager too
      {"gameCenter", notAvailable},           // ZRGameCenterSupport
      {"os7InAppPurchase", notAvailable},     // ZROS7InAppPurchaseSupport
      {"showMoreGame", notAvailable},         // ZRMoreGamesSupport, given the manager too
      {"Twitter", notAvailable},              // ZRTwitterSupport
  };
  return factories;
}

}  // namespace zrplugins
