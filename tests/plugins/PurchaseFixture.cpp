/*
 * Builds a shell harness that runs a Lua event recorder and a five-row purchase table, loads the
 * in-app purchase plug-in over an optional injected store, and reads the results back from Lua
 * globals. The constructor installs the store factory and writes the bundle files before the shell
 * launches, then empties the startup log and reports so a test's first reads see only its own
 * activity. Each reader runs a short Lua snippet that leaves its result in a global, pushes that
 * global, copies it out and pops it. The destructor releases the plug-in and the shell, then
 * clears the factory so the next game does not inherit this store.
 */
#include "PurchaseFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>

#include "ZRMainQueue.h"
#include "ZRStoreFactory.h"

namespace zrtest {

namespace {

// The state column is column 5, because the identifier column comes before the four added ones.
// columnFour returns "" while P does not exist yet.
const char* const kEventRecorder = R"(
function columnFour()
  if not P then return "" end
  local t = {}
  for r = 1, 5 do t[r] = tostring(P:getValue(r, 5)) end
  return table.concat(t, "|")
end
function raiseExternalEvent(name, values)
  __log[#__log + 1] = "event " .. name .. "(" .. table.concat(values, ",") .. ") " .. columnFour()
end
)";

// The four added columns become 2 to 5 (consumable, title, price, state), so title is 3 and price
// is 4. Adding four rows gives the five rows the loop fills. Row 5 repeats the gem identifier.
const char* const kPurchaseTable = R"(
P = tableHelper.Tables.new("purchases")
P:setName("PurchaseTable")
P:addColumn(-1, "int", "consumable")
P:addColumn(-1, "string", "title")
P:addColumn(-1, "string", "price")
P:addColumn(-1, "string", "state")
for r = 2, 5 do P:addRow(-1) end
for r, row in ipairs({{"com.t.gem", 1}, {"com.t.hat", 0}, {"com.t.map", 0}, {"", 0}, {"com.t.gem", 1}}) do
  P:setValue(r, 1, row[1]) P:setValue(r, 2, tostring(row[2]))
end
)";

// Records the value of each table change the scripts hear of.
const char* const kAttributeModule = R"(
local M = {}
function M.changedFromC(value) __reports[#__reports + 1] = tostring(value) end
return M
)";

}  // namespace

// Each call overwrites the three variables with subfolders named after them. The TempDir is never
// freed, so the folders outlive every test.
void isolateUserFolders() {
  static TempDir* folders = new TempDir();  // kept for the program's life
  for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
    setenv(name, (folders->str() + "/" + name).c_str(), 1);
}

PurchaseGame::PurchaseGame(std::shared_ptr<zrplugins::Store> store, const std::string& bundleFile,
                           const std::string& bundleText) {
  // A null store leaves the installed factory as it is. The lambda holds its own shared_ptr, so
  // the store lives as long as the factory does.
  if (store) zrplugins::setStoreFactory([store](zrshell::ZRGameViewController*) { return store; });
  ShellOptions options;
  options.script = kEventRecorder;
  m_shell = std::make_unique<ShellHarness>(options);
  m_shell->bundle().write("zr/prototypical/attributes/TableAttribute.lua", kAttributeModule);
  if (!bundleFile.empty()) m_shell->bundle().write(bundleFile, bundleText);
  m_shell->controller().setPluginFactories(
      {zrshell::ZRPluginFactory::of<zrplugins::ZROS7InAppPurchaseSupport>()});
  // __reports must exist before the table is built, because the attribute module appends to it.
  m_shell->run(std::string("__reports = {}\n") + kPurchaseTable);
  m_shell->launch();
  m_plugin = std::static_pointer_cast<zrplugins::ZROS7InAppPurchaseSupport>(
      m_shell->controller().pluginManager()->pluginForIndentifier("os7InAppPurchase"));
  EXPECT_TRUE(m_plugin);
  // Reading both here throws away what startup and table creation produced.
  m_shell->log();
  reports();
}

// The plug-in goes before the shell that owns its controller. The factory is cleared last.
PurchaseGame::~PurchaseGame() {
  m_plugin.reset();
  m_shell.reset();
  zrplugins::setStoreFactory(nullptr);
}

void PurchaseGame::call(const std::string& arguments) {
  m_shell->run("callbacks.callExternalFunction(" + arguments + ")");
}

// The loop stops early once a pass runs nothing. The cap of 10 bounds work that keeps queueing
// more work.
void PurchaseGame::drain() {
  for (int i = 0; i < 10 && zrplatform::mainQueue().drain() > 0; ++i) {
  }
}

std::vector<std::string> PurchaseGame::events() { return m_shell->log({"play", "event"}); }

std::string PurchaseGame::states() {
  lua_State* L = m_shell->L();
  m_shell->run("__states = columnFour()");
  lua_getglobal(L, "__states");
  std::string text = lua_tostring(L, -1);
  lua_pop(L, 1);
  return text;
}

std::string PurchaseGame::cell(int row, int column) {
  lua_State* L = m_shell->L();
  m_shell->run("__cell = tostring(P:getValue(" + std::to_string(row) + ", " + std::to_string(column) + "))");
  lua_getglobal(L, "__cell");
  std::string text = lua_tostring(L, -1);
  lua_pop(L, 1);
  return text;
}

// The loop reads from index 1 up to the first nil and reads nothing when __reports is not a table.
// The single pop after the loop removes whatever lua_getglobal pushed. Resetting __reports makes
// the next call see only newer values.
std::vector<std::string> PurchaseGame::reports() {
  lua_State* L = m_shell->L();
  std::vector<std::string> values;
  lua_getglobal(L, "__reports");
  for (int i = 1; lua_istable(L, -1); ++i) {
    lua_rawgeti(L, -1, i);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      break;
    }
    values.emplace_back(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  m_shell->run("__reports = {}");
  return values;
}

}  // namespace zrtest
