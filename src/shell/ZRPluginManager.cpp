#include "ZRPluginManager.h"

namespace zrshell {

namespace {

// The entry of a plug-in whose class the player does not have yet: nothing is made under its identifier. Each
// becomes `ZRPluginFactory::of<Class>()` when its class arrives.
std::shared_ptr<ZRPluginSupport> notAvailable(ZRGameViewController*, ZRPluginManager&) { return nullptr; }

}  // namespace

const std::vector<ZRPluginFactory>& ZRPluginManager::pluginFactories() {
  static const std::vector<ZRPluginFactory> factories = {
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

void ZRPluginManager::loadPluginsForGameViewController(ZRGameViewController* controller) {
  std::map<std::string, std::shared_ptr<ZRPluginSupport>, std::less<>> plugins;
  for (const ZRPluginFactory& factory : m_factories) {
    std::shared_ptr<ZRPluginSupport> plugin = factory.create(controller, *this);
    if (plugin && factory.identifier) plugins[factory.identifier] = std::move(plugin);
  }
  m_plugins = std::move(plugins);
}

std::shared_ptr<ZRPluginSupport> ZRPluginManager::pluginForIndentifier(std::string_view identifier) const {
  auto found = m_plugins.find(identifier);
  return found == m_plugins.end() ? nullptr : found->second;
}

}  // namespace zrshell
