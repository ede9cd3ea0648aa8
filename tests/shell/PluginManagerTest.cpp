/*
 * Tests ZRPluginManager through Lua: the fixture builds an engine with its external-function
 * callback hooked, and a manager over four factories, one of which returns null. Each TestPlugin
 * instantiation records its construction in g_events and registers a ping operation under its
 * name, which ping() reaches by calling callbacks.callExternalFunction from Lua. Tests then
 * compare the event sequence after loading, reloading and deactivating. Registration reads g_L, so
 * the fixture must publish the engine's state before any load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZRExternalFunctionTable.h"
#include "ZRPluginManager.h"

using namespace zrshell;

namespace {

// What the test plug-ins did, in order, and the Lua state they register in.
std::vector<std::string> g_events;
// Set by each fixture's constructor; registerExternalFunctions looks up the function table of
// whatever state this holds at load time.
lua_State* g_L = nullptr;

// A plug-in kept under Name::value that registers one operation under the same name; with WithManager its
// constructor takes the manager too.
template <class Name, bool WithManager = false>
class TestPlugin : public ZRPluginSupport {
 public:
  // The requires clauses leave exactly one constructor per instantiation: this one without
  // WithManager, the two-argument one with it, which BuzzPlugin uses and the first test checks.
  explicit TestPlugin(ZRGameViewController* controller)
    requires(!WithManager)
      : ZRPluginSupport(controller) {
    g_events.push_back(std::string("create ") + Name::value);
  }
  TestPlugin(ZRGameViewController* controller, ZRPluginManager& manager)
    requires WithManager
      : ZRPluginSupport(controller), manager(&manager) {
    g_events.push_back(std::string("create ") + Name::value);
  }
  static const char* pluginIdentifier() { return Name::value; }

  // Stays null for plug-ins built without the manager; for Buzz the first test expects the
  // manager's own address here.
  ZRPluginManager* manager = nullptr;

 protected:
  // Registers ping under Name::value with this plug-in as target and the controller as context;
  // the reload test shows this hold on the target ends when plug-ins are replaced, and the
  // deactivation test shows it outlasts deactivation.
  void registerExternalFunctions() override {
    ZRExternalFunctionTable::externalFunctionTableForState(g_L).registerTarget(sharedTarget(this),
                                                                               gameViewController(),
                                                                               &TestPlugin::ping, Name::value);
  }

 private:
  // The controller passed in is the context the table supplies; if it differs from the plug-in's
  // own, the event gains " elsewhere", so an expected "ping Buzz" proves the registered context
  // reached the call.
  void ping(ZRGameViewController* controller) {
    g_events.push_back(std::string("ping ") + Name::value + (controller == gameViewController() ? "" : " elsewhere"));
  }
};

// Each name type supplies both the identifier and the operation name; "Buzz" is looked up as
// "buzz" in the first test and not found, so identifiers match case-sensitively.
struct OpenUrl {
  static constexpr const char* value = "openUrl";
};
struct Buzz {
  static constexpr const char* value = "Buzz";
};
struct Twitter {
  static constexpr const char* value = "Twitter";
};
using OpenUrlPlugin = TestPlugin<OpenUrl>;
using BuzzPlugin = TestPlugin<Buzz, true>;
using TwitterPlugin = TestPlugin<Twitter>;

// A creator that fails: the manager is expected to skip "keyboardinput" and still create the
// plug-ins listed after it.
std::shared_ptr<ZRPluginSupport> fails(ZRGameViewController*, ZRPluginManager&) { return nullptr; }

class PluginManager : public ::testing::Test {
 protected:
  // Clearing g_events here drops any events left by an earlier test, so each test's expectations
  // start from nothing.
  PluginManager() : engine("function initEngine() end") {
    engine.state()->callbacks.callExternalFunction = callExternalFunction;
    g_L = engine.L();
    g_events.clear();
  }
  // The destructor body runs before the members are destroyed, so the table is torn down while
  // engine's Lua state still exists.
  ~PluginManager() override { ZRExternalFunctionTable::destroyExternalFunctionTableForState(engine.L()); }

  // The name is pasted into a single-quoted Lua string as is, so it must contain no single quote.
  void ping(const std::string& name) { engine.run("callbacks.callExternalFunction('" + name + "')"); }

  zrtest::Engine engine;
  // The plug-ins only keep the controller's address.
  int controllerStandIn = 0;
  ZRGameViewController* controller = reinterpret_cast<ZRGameViewController*>(&controllerStandIn);
  ZRPluginManager manager{{ZRPluginFactory::of<OpenUrlPlugin>(), {"keyboardinput", fails},
                           ZRPluginFactory::of<BuzzPlugin>(), ZRPluginFactory::of<TwitterPlugin>()}};
};

TEST_F(PluginManager, CreatesThePluginsInListOrderAndSkipsThoseThatCannotBeMade) {
  manager.loadPluginsForGameViewController(controller);
  EXPECT_EQ(g_events, (std::vector<std::string>{"create openUrl", "create Buzz", "create Twitter"}));

  auto buzz = manager.pluginForIndentifier("Buzz");
  ASSERT_NE(buzz, nullptr);
  EXPECT_EQ(buzz->gameViewController(), controller);
  EXPECT_EQ(static_cast<BuzzPlugin&>(*buzz).manager, &manager);
  // Each must give null: a name differing only in case, the failed factory's name, names never
  // listed, and the empty string.
  for (const char* absent : {"buzz", "keyboardinput", "zestrelNetwork", "inAppPurchase", ""})
    EXPECT_EQ(manager.pluginForIndentifier(absent), nullptr) << absent;

  // Each registered its operation with the controller as the context.
  g_events.clear();
  // Calls in an order unlike the load order, so each event shows dispatch by name rather than by
  // position.
  for (const char* name : {"Twitter", "openUrl", "Buzz"}) ping(name);
  EXPECT_EQ(g_events, (std::vector<std::string>{"ping Twitter", "ping openUrl", "ping Buzz"}));
}

TEST_F(PluginManager, ASecondLoadReplacesThePluginsAndTheirOperations) {
  manager.loadPluginsForGameViewController(controller);
  // A weak pointer keeps the test itself from holding the first Buzz, so its expiry after the
  // reload shows nothing else does either.
  std::weak_ptr<ZRPluginSupport> first = manager.pluginForIndentifier("Buzz");
  manager.loadPluginsForGameViewController(controller);
  EXPECT_TRUE(first.expired()) << "neither the manager nor the bridge holds it";
  auto second = manager.pluginForIndentifier("Buzz");
  ASSERT_NE(second, nullptr);
  g_events.clear();
  ping("Buzz");
  EXPECT_EQ(g_events, std::vector<std::string>{"ping Buzz"});
}

TEST_F(PluginManager, DeactivatedPluginsAreNoLongerFoundButTheirOperationsStillRun) {
  manager.loadPluginsForGameViewController(controller);
  std::weak_ptr<ZRPluginSupport> buzz = manager.pluginForIndentifier("Buzz");
  // Deactivation hides the plug-ins from lookup while their registrations keep them alive and
  // callable.
  manager.deactivatePlugins();
  EXPECT_EQ(manager.pluginForIndentifier("Buzz"), nullptr);
  EXPECT_FALSE(buzz.expired()) << "the bridge's action keeps it alive";
  g_events.clear();
  ping("Buzz");
  EXPECT_EQ(g_events, std::vector<std::string>{"ping Buzz"});
}

}  // namespace
