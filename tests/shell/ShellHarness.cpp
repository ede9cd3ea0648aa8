/*
 * Implements the harness: prepareShellBundle writes an Info.plist, an engine script and an empty
 * project file into a temporary bundle, then sets the main bundle, device, application, virtual
 * clock and virtual 60 Hz display as global platform state. The constructor builds the controller
 * with a save path in a second temporary directory and an off-screen surface factory; launch,
 * ticks, log and run then drive it. The destructor resets the controller first and then restores
 * each global, so later tests start from defaults.
 */
#include "ShellHarness.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <sstream>

#include "ZRApplication.h"
#include "ZRBundle.h"
#include "ZRClock.h"
#include "ZRDeviceProfile.h"
#include "ZRMainLoop.h"
#include "ZRMainQueue.h"

namespace zrtest {

namespace {

// Each callback appends its name and arguments as one space-separated line to __log; numbers use
// %g, so touchDown(200, 200, 1, 1) becomes "touchDown 200 200 1 1" and 0.5 stays "0.5", while
// other values go through tostring. loadProject builds just a game table whose display size reads
// GAME_W and GAME_H, and a devices table of silent setters except setScreenSize, which is
// recorded.
const char* kRecordingEngine = R"(
__log = {}
function rec(...)
  local parts = {}
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    parts[i] = type(v) == "number" and string.format("%g", v) or tostring(v)
  end
  __log[#__log + 1] = table.concat(parts, " ")
end
function initEngine() rec("initEngine") end
function loadProject(path)
  rec("loadProject")
  game = { attributes = { displaySize = { width = { _value = GAME_W }, height = { _value = GAME_H } } } }
  devices = {}
  for _, name in ipairs({ "setRegion", "setLanguage", "setOSName", "setOSVersion", "setDeviceModel" }) do
    devices[name] = function() end
  end
  function devices:setScreenSize(w, h) rec("setScreenSize", w, h) end
end
function loadInitialScene() rec("loadInitialScene") end
function play() rec("play") end
function systemInitiatedPause() rec("systemInitiatedPause") end
function behaviorInitiatedPause() rec("behaviorInitiatedPause") end
function deviceOrientationChanged(code, animated) rec("deviceOrientationChanged", code, animated) end
function raiseExternalEvent(name, values) rec("raiseExternalEvent", name, #values) end
function update(dt) rec(string.format("update %.3f", dt)) end
function touchDown(x, y, id, n) rec("touchDown", x, y, id, n) end
function touchMoved(x, y, id) rec("touchMoved", x, y, id) end
function touchUp(x, y, id, n) rec("touchUp", x, y, id, n) end
function touchCancel() rec("touchCancel") end
function mouseUp(x, y) rec("mouseUp", x, y) end
function accelerated(x, y, z) rec("accelerated", x, y, z) end
)";

// Counts the display's ticks for ticks().
struct TickCounter : zrplatform::TickObserver {
  // Always wanting ticks keeps the virtual display ticking while playTicks waits, even if nothing
  // else needs frames.
  bool needsTicks() const override { return true; }
};

}  // namespace

void prepareShellBundle(const TempDir& bundle, const ShellOptions& options) {
  bundle.write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>t.shell</string>" +
                                 options.infoKeys + "</dict></plist>");
  // The size line comes first and options.script last, so a test script can read GAME_W and
  // redefine any recording function.
  bundle.write("engine.lua", "GAME_W, GAME_H = " + std::to_string(options.gameWidth) + ", " +
                                 std::to_string(options.gameHeight) + "\n" + kRecordingEngine + options.script);
  // An empty project suffices because the recording loadProject never reads its path.
  bundle.write("game.gameproj", "");
  zrplatform::setMainBundle(bundle.str());
  std::string error;
  // A device string that fails to parse fails the test but still installs a default profile, so
  // setup carries on.
  auto device = zrplatform::parseDeviceProfile(options.device, &error);
  EXPECT_TRUE(device) << error;
  zrplatform::setCurrentDevice(device.value_or(zrplatform::DeviceProfile{}));
  zrplatform::sharedApplication().reset();
  zrplatform::clock::useVirtual();
  zrplatform::mainLoop().useVirtualDisplay(60, false);
}

std::unique_ptr<zrshell::GLSurface> makeDeviceSurface(std::string* reason) {
  const auto& d = zrplatform::currentDevice();
  return zrshell::createOffscreenSurface(d.pixelWidth(), d.pixelHeight(), reason);
}

// Runs non-waiting turns until the loop's tick count has advanced by count, capped at count * 10 +
// 10 turns, so 3 ticks allow at most 40 turns and a loop that stops ticking ends instead of
// spinning. The observer is removed afterwards because counter is local.
void playTicks(int count) {
  zrplatform::MainLoop& loop = zrplatform::mainLoop();
  TickCounter counter;
  loop.setTickObserver(&counter);
  const uint64_t until = loop.ticks() + static_cast<uint64_t>(count);
  for (int turns = 0; loop.ticks() < until && turns < count * 10 + 10; ++turns) loop.runOnce(0);
  loop.setTickObserver(nullptr);
}

ShellHarness::ShellHarness(const ShellOptions& options) {
  prepareShellBundle(m_bundle, options);
  // The save path ends in a slash, as a directory prefix.
  const std::string save = m_saves.str() + "/";
  m_controller = zrshell::ZRGameViewController::initWithSavePath(&save, makeDeviceSurface);
  EXPECT_TRUE(m_controller);
}

// Queued work posted while the controller is destroyed is drained while the virtual clock and
// device are still in place, and only then are the globals reset.
ShellHarness::~ShellHarness() {
  m_controller.reset();
  zrplatform::mainQueue().drain();
  zrplatform::clock::useReal();
  zrplatform::sharedApplication().reset();
  zrplatform::setCurrentDevice(zrplatform::DeviceProfile{});
  zrplatform::setMainBundle("");
}

// Dereferences the controller, so it is valid only until destroy().
lua_State* ShellHarness::L() const { return m_controller->gameState()->luaState; }

// The view appears before the game loads, and play follows the load.
void ShellHarness::launch() {
  m_controller->viewDidAppear();
  m_controller->loadGameFromPath(m_bundle.str() + "/game.gameproj");
  m_controller->play();
}

void ShellHarness::ticks(int count) { playTicks(count); }

// Walks __log from index 1 to the first nil, keeping a line when keep is empty or holds its first
// word; find returns npos for a line without a space, and substr then takes the whole line. The
// stack is restored and __log replaced by a new table, so the next read sees only later calls; if
// __log is not a table, nothing is read but a table is still installed.
std::vector<std::string> takeScriptLog(lua_State* L, const std::vector<std::string>& keep) {
  const int top = lua_gettop(L);
  std::vector<std::string> lines;
  lua_getglobal(L, "__log");
  for (int i = 1; lua_istable(L, -1); ++i) {
    lua_rawgeti(L, -1, i);
    if (lua_isnil(L, -1)) break;
    std::string line = lua_tostring(L, -1);
    lua_pop(L, 1);
    const std::string name = line.substr(0, line.find(' '));
    if (keep.empty() || std::find(keep.begin(), keep.end(), name) != keep.end()) lines.push_back(line);
  }
  lua_settop(L, top);
  lua_newtable(L);
  lua_setglobal(L, "__log");
  return lines;
}

std::vector<std::string> ShellHarness::log(const std::vector<std::string>& keep) { return takeScriptLog(L(), keep); }

void ShellHarness::run(const std::string& chunk) {
  lua_State* L = this->L();
  const int top = lua_gettop(L);
  // A failing chunk adds a non-fatal failure carrying Lua's message; settop drops that message or
  // any results either way.
  if (luaL_dostring(L, chunk.c_str()) != 0) ADD_FAILURE() << lua_tostring(L, -1);
  lua_settop(L, top);
}

}  // namespace zrtest
