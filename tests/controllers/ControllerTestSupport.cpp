/*
 * Test helpers that let controller tests drive devices and read back what the game's scripts
 * received. kGameScript records every joystick callback into a Lua table `calls`, one space-joined
 * line per call. RecordingListener turns each listener call into a one-line string.
 * TestDeviceManager pushes fake devices and inputs through the base manager's own add, remove and
 * input paths. ScriptedGame owns the engine and the manager, puts its proxy in place of the
 * process-wide proxy for as long as it lives, and reads `calls` back as strings.
 */
#include "ControllerTestSupport.h"

#include <cstdio>
#include <sstream>

using namespace padwick;

namespace zrtest {

namespace {

// `record` runs every argument through tostring, so booleans arrive as "true" or "false". Axis
// values are formatted with four decimals so 0.5 compares as "0.5000". `connectAnswer` is a global
// so a test can redefine it through engine.run. `loadProject` sets playerType to 0, which a test
// can overwrite later.
const char* const kGameScript = R"lua(
calls = {}
local function record(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
  calls[#calls + 1] = table.concat(parts, " ")
end

-- The answer to a connection change; tests replace it to refuse moves.
function connectAnswer() return true end

function joystickConnectedChanged(player, connected, name, vendor, product)
  record("connected", player, connected, name, vendor, product)
  return connectAnswer()
end
function joystickButtonChanged(player, button, pressed)
  record("button", player, button, pressed)
  return true
end
function joystickAnalogAxisChanged(player, axis, value)
  record("axis", player, axis, string.format("%.4f", value))
  return true
end

function initEngine() end
function play() end
function stop() end
function loadProject(path) game = {attributes = {playerType = {_value = 0}}} end
function update(dt) end
)lua";

// Two decimals keep recorded lines exact, so 1.0f gives "1.00" and -0.5f gives "-0.50". The
// explicit cast states the promotion to double that varargs would make anyway.
std::string describeValue(float value) {
  char text[32];
  snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

}  // namespace

// A press of input 12 on device 4 is recorded as "down 4 12 1.00 0.00". The raw event is also kept
// in `inputs` so tests can check its fields.
void RecordingListener::recordInput(const char* kind, const PDDeviceInputEvent& event) {
  calls.push_back(std::string(kind) + " " + std::to_string(event.deviceID) + " " + std::to_string(event.input) + " " +
                  describeValue(event.newValue) + " " + describeValue(event.oldValue));
  inputs.push_back(event);
}

// Connect and disconnect events carry no input, so only the kind and the device ID are written.
void RecordingListener::recordBase(const char* kind, const PDBaseEvent& event) {
  calls.push_back(std::string(kind) + " " + std::to_string(event.deviceID));
  connections.push_back(event);
}

// addDevice takes ownership of the device and, as the manager tests show, reports its connect to
// listeners at once.
FakeDevice* TestDeviceManager::plug(const std::string& name, int32_t vendor, int32_t product) {
  auto* device = new FakeDevice(getNextID(), name, vendor, product);
  addDevice(device);
  return device;
}

void TestDeviceManager::press(uint32_t deviceID, PDDeviceInput input) {
  // The new value is 1 and the old value is 0 in the range 0..1, sent with the down action.
  inputOnDeviceChangedWithNormilzedValues(PadwickEventButton, PDEventActionDown, input, deviceID, 0, 1, 0, 0, 1);
}

void TestDeviceManager::release(uint32_t deviceID, PDDeviceInput input) {
  // Action 0 is not down, so listeners receive this as onButtonUp. The new value is 0 and the old
  // value is 1.
  inputOnDeviceChangedWithNormilzedValues(PadwickEventButton, PDEventAction{0}, input, deviceID, 0, 0, 1, 0, 1);
}

void TestDeviceManager::move(uint32_t deviceID, PDDeviceInput input, float value, PadwickEventType type) {
  // The range -1..1 passes `value` through unchanged apart from clamping. `type` chooses between
  // the two axis kinds.
  inputOnDeviceChangedWithNormilzedValues(type, PDEventAction{0}, input, deviceID, 0, value, 0, -1, 1);
}

FakeDevice* TestDeviceManager::know(const std::string& name, int32_t vendor, int32_t product) {
  auto* device = new FakeDevice(getNextID(), name, vendor, product);
  // Writing into m_devices directly skips addDevice, so no connect is reported and the map is
  // already complete before any thread starts.
  m_devices[device->getID()] = device;
  return device;
}

void TestDeviceManager::announce(uint32_t deviceID) {
  // The connect goes through the same dispatch path as addDevice, but the device map is left as it
  // is.
  PDBaseEvent event(PadwickEventConnect, PDEventActionConnection, PDEventTimeNow(), deviceID);
  updateEvent(event);
}

// The pointer is created here so the private constructor can bind `manager` to the object before
// ownership moves into `proxy`. The object itself never moves, so the reference stays valid.
ScriptedGame::ScriptedGame() : ScriptedGame(std::make_unique<TestDeviceManager>()) {}

ScriptedGame::ScriptedGame(std::unique_ptr<TestDeviceManager> manager)
    : engine(kGameScript), manager(*manager), proxy(std::move(manager)), m_previous(ZRGetGameControllerProxy()) {
  // The destructor puts m_previous back, so the replacement lasts only as long as this game.
  ZRSetGameControllerProxy(&proxy);
}

ScriptedGame::~ScriptedGame() { ZRSetGameControllerProxy(m_previous); }

void ScriptedGame::loadGame() { ZR_LoadGame(engine.state(), "game"); }

// One frame of 1/60 s. As the proxy tests show, queued events reach the scripts during this
// update.
void ScriptedGame::frame() { ZR_Update(engine.state(), 1.0 / 60); }

// An empty `calls` table joins to "", which gives no lines. The table is cleared so the next take
// sees only newer calls.
std::vector<std::string> ScriptedGame::takeCalls() {
  std::istringstream text(engine.eval("table.concat(calls, '\\n')"));
  engine.run("calls = {}");
  std::vector<std::string> calls;
  for (std::string line; std::getline(text, line);) calls.push_back(line);
  return calls;
}

// Counts the calls without clearing them, so the threads test can poll while delivery continues.
size_t ScriptedGame::callCount() { return static_cast<size_t>(engine.number("#calls")); }

}  // namespace zrtest
