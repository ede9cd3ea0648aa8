/*
 * Makes plug-ins from a list of factories into a map keyed by identifier, and looks them up there.
 */
#include "ZRPluginManager.h"

namespace zrshell {

void ZRPluginManager::loadPluginsForGameViewController(ZRGameViewController* controller) {
  // The new map is filled aside and swapped in at the end, so a plug-in that looks others up while
  // it is being made still finds the earlier set.
  std::map<std::string, std::shared_ptr<ZRPluginSupport>, std::less<>> plugins;
  for (const ZRPluginFactory& factory : m_factories) {
    std::shared_ptr<ZRPluginSupport> plugin = factory.create(controller, *this);
    // A repeated identifier keeps the later plug-in.
    if (plugin && factory.identifier) plugins[factory.identifier] = std::move(plugin);
  }
  m_plugins = std::move(plugins);
}

std::shared_ptr<ZRPluginSupport> ZRPluginManager::pluginForIndentifier(std::string_view identifier) const {
  auto found = m_plugins.find(identifier);
  return found == m_plugins.end() ? nullptr : found->second;
}

}  // namespace zrshell
