// The plug-in manager: creates the player's fixed set of plug-ins once the game and its first scene are loaded,
// in a fixed order, and finds them by identifier for the rest of the process.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZRPluginSupport.h"

namespace zrshell {

// One entry of the plug-in list: the identifier the plug-in is kept under and how it is made. `create` answers
// null for a plug-in that cannot be made, which is then left out.
struct ZRPluginFactory {
  const char* identifier;
  std::shared_ptr<ZRPluginSupport> (*create)(ZRGameViewController* controller, ZRPluginManager& manager);

  template <class P>
  static ZRPluginFactory of() {
    return {P::pluginIdentifier(), &ZRPluginSupport::create<P>};
  }
};

class ZRPluginManager {
 public:
  // `factories`: the plug-ins to make, in creation order (the player's list is in src/plugins).
  explicit ZRPluginManager(std::vector<ZRPluginFactory> factories) : m_factories(std::move(factories)) {}

  // Creates every plug-in of the list, in order, replacing any made before; each registers its operations as it
  // is made, so a second load re-registers them all and the earlier plug-ins go once nothing holds them.
  void loadPluginsForGameViewController(ZRGameViewController* controller);
  // The plug-in kept under exactly this identifier, or null. (The name keeps the spelling the shell has always
  // called it by.)
  std::shared_ptr<ZRPluginSupport> pluginForIndentifier(std::string_view identifier) const;
  // Lets go of every plug-in.
  void deactivatePlugins() { m_plugins.clear(); }

 private:
  std::vector<ZRPluginFactory> m_factories;
  std::map<std::string, std::shared_ptr<ZRPluginSupport>, std::less<>> m_plugins;
};

}  // namespace zrshell
