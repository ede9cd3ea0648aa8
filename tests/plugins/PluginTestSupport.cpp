/*
 * Sets up the plug-in test shell: a harness with the player's full plug-in list, whose script logs
 * each event and each play with the number of overlay screens up at that moment. The script reads
 * that number through a C closure over the controller. Helpers load and play the game, call script
 * functions, and read the log and the recorded event values.
 */
#include "PluginTestSupport.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include "ZRPlayerPlugins.h"

namespace zrtest {

namespace {

// A nil first value logs as "nil" and adds nothing to VALUES, because storing nil at #VALUES + 1
// leaves the table unchanged; values() therefore never sees a gap for it.
const char* kEventRecorder = R"(
VALUES = {}
function raiseExternalEvent(name, values)
  VALUES[#VALUES + 1] = values[1]
  rec("event", name, values[1] == nil and "nil" or "'" .. values[1] .. "'", "screens", screensUp())
end
function play() rec("play", "screens", screensUp()) end
)";

int screensUp(lua_State* L) {
  auto* controller = static_cast<zrshell::ZRGameViewController*>(lua_touserdata(L, lua_upvalueindex(1)));
  lua_pushinteger(L, static_cast<lua_Integer>(controller->overlay().screens().size()));
  return 1;
}

}  // namespace

PluginShell::PluginShell(const std::string& infoKeys)
    : m_shell(std::make_unique<ShellHarness>(ShellOptions{.infoKeys = infoKeys, .script = kEventRecorder})) {
  controller().setPluginFactories(zrplugins::playerPluginFactories());
  lua_State* L = m_shell->L();
  lua_pushlightuserdata(L, &controller());
  lua_pushcclosure(L, screensUp, 1);
  lua_setglobal(L, "screensUp");
}

PluginShell::~PluginShell() = default;

void PluginShell::load() {
  controller().viewDidAppear();
  controller().loadGameFromPath(m_shell->bundle().str() + "/game.gameproj");
}

void PluginShell::launch() {
  load();
  controller().play();
  // Reads the log once, so the lines from launch's own load and play do not show up in the test's
  // first events() call.
  events();
}

void PluginShell::call(const std::string& arguments) { m_shell->run("callbacks.callExternalFunction(" + arguments + ")"); }

std::vector<std::string> PluginShell::events() {
  return m_shell->log({"behaviorInitiatedPause", "systemInitiatedPause", "play", "event"});
}

std::vector<std::string> PluginShell::values() {
  lua_State* L = m_shell->L();
  const int top = lua_gettop(L);
  std::vector<std::string> values;
  lua_getglobal(L, "VALUES");
  for (int i = 1; lua_istable(L, -1); ++i) {
    lua_rawgeti(L, -1, i);
    if (!lua_isstring(L, -1)) break;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    values.emplace_back(bytes, length);
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  return values;
}

}  // namespace zrtest
