// The base of every plug-in: the plug-ins give the game's scripts the device's services through operations they
// register with the external-function bridge (ZRExternalFunctionTable.h).
//
// A plug-in derives from ZRPluginSupport, hides `pluginIdentifier` with its own fixed, unique identifier, takes the
// game view controller (and, where it needs it, the plug-in manager) in its constructor, keeps the controller
// without owning it, and registers its operations in `registerExternalFunctions` with `sharedTarget(this)` as the
// target and the controller as the context. It lives as long as the manager and the bridge's actions keep it.
#pragma once

#include <memory>
#include <type_traits>

namespace zrshell {

class ZRGameViewController;
class ZRPluginManager;

class ZRPluginSupport : public std::enable_shared_from_this<ZRPluginSupport> {
 public:
  explicit ZRPluginSupport(ZRGameViewController* gameViewController) : m_gameViewController(gameViewController) {}
  virtual ~ZRPluginSupport() = default;
  ZRPluginSupport(const ZRPluginSupport&) = delete;
  ZRPluginSupport& operator=(const ZRPluginSupport&) = delete;

  // The plug-in's identifier; the base has none.
  static const char* pluginIdentifier() { return nullptr; }

  ZRGameViewController* gameViewController() const { return m_gameViewController; }
  void setGameViewController(ZRGameViewController* gameViewController) { m_gameViewController = gameViewController; }
  // The maker's other games offered at launch and on coming back to the foreground; only the cross-promotion
  // plug-in offers any (when its network can be reached).
  virtual void showMoreGamesOnStartup() {}

  // Creates plug-in P with the controller, and the manager when P's constructor takes it too, then lets it
  // register its operations: only once it is shared can the bridge's actions keep it alive.
  template <class P>
  static std::shared_ptr<ZRPluginSupport> create(ZRGameViewController* controller, ZRPluginManager& manager) {
    static_assert(std::is_base_of_v<ZRPluginSupport, P>);
    std::shared_ptr<ZRPluginSupport> plugin;
    if constexpr (std::is_constructible_v<P, ZRGameViewController*, ZRPluginManager&>)
      plugin = std::make_shared<P>(controller, manager);
    else
      plugin = std::make_shared<P>(controller);
    plugin->registerExternalFunctions();
    return plugin;
  }

 protected:
  // Registers the plug-in's script-callable operations; called once, right after creation.
  virtual void registerExternalFunctions() {}

  // This plug-in, shared, as the target of its bridge actions.
  template <class P>
  std::shared_ptr<P> sharedTarget(P* self) {
    return std::static_pointer_cast<P>(self->shared_from_this());
  }

 private:
  ZRGameViewController* m_gameViewController;  // not owned
};

}  // namespace zrshell
