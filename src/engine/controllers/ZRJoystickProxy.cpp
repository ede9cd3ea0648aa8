/*
 * Receives controller events from the device manager on any thread and queues a copy of each under
 * one process-wide spin lock; update drains that queue on the main thread. Each event is routed by
 * its type: connections claim or free a player slot, while button and axis events are named by
 * control and sent to the scripts for the player holding the device's slot. Controls without a
 * name in the tables below are dropped, and so are inputs from devices that hold no slot.
 */
#include "ZRJoystickProxy.h"

#include <cstdio>
#include <iterator>
#include <mutex>

#include "PDUSBNullJoystickDeviceManager.h"
#include "ZRSpinLock.h"

using namespace padwick;

namespace {

// One lock for the process guards every proxy's queue; it is held only to push, to test and to take the front.
constinit ZRSpinLock g_queueLock;

// Indexed by input - 7; index 4 is never reported.
constexpr PDDeviceInput kFirstButtonInput = PDInputDpadUp;
constexpr const char* kButtonNames[] = {
    "dpadUp",         "dpadDown",      "dpadLeft",      "dpadRight",      nullptr,
    "buttonA",        "buttonB",       "buttonX",       "buttonY",        "leftShoulder1",
    "rightShoulder1", "leftShoulder2", "rightShoulder2", "select",        "start",
    "leftStickClick", "rightStickClick",
};
// Bit i set means index i is reported: bits 0 to 16 are set except bit 4, which matches the one
// null entry.
constexpr uint32_t kReportedButtons = 0x1FFEF;

// Maps an input to its script name, or null; for example PDInputButtonA (12) gives index 5, whose
// bit is set, so "buttonA", while PDInputLeftStickX (0) wraps to a huge index and fails the size
// test.
const char* buttonName(PDDeviceInput input) {
  uint32_t index = input - kFirstButtonInput;  // inputs below the first button wrap to large indices
  if (index >= std::size(kButtonNames) || !((kReportedButtons >> index) & 1)) return nullptr;
  return kButtonNames[index];
}

// Only the two sticks' axes and the two triggers have names; deliverAxis drops any other axis
// event.
const char* axisName(PDDeviceInput input) {
  switch (input) {
    case PDInputLeftStickX:
      return "leftStickX";
    case PDInputLeftStickY:
      return "leftStickY";
    case PDInputRightStickX:
      return "rightStickX";
    case PDInputRightStickY:
      return "rightStickY";
    case PDInputLeftTrigger:
      return "leftTrigger";
    case PDInputRightTrigger:
      return "rightTrigger";
    default:
      return nullptr;
  }
}

void trace(const char* word) { fputs(word, stdout); }

}  // namespace

ZRJoystickProxy::ZRJoystickProxy() : ZRJoystickProxy(std::make_unique<PDUSBNullJoystickDeviceManager>()) {}

// The manager is initialised before anything can register with it, and every slot starts free.
ZRJoystickProxy::ZRJoystickProxy(std::unique_ptr<PDBaseManager> manager) : m_manager(std::move(manager)) {
  trace("create");
  m_manager->init();
  m_slots.fill(kFreeSlot);
}

ZRJoystickProxy::~ZRJoystickProxy() {
  if (m_listening) m_manager->UnListenForAllJoysticksForEventTypes(kListenMask, *this);
}

void ZRJoystickProxy::onButtonDown(PDDeviceInputEvent event) {
  trace("OnButtonDown");
  pushDeviceEventToQueue(event);
}

void ZRJoystickProxy::onButtonUp(PDDeviceInputEvent event) {
  trace("OnButtonUp");
  pushDeviceEventToQueue(event);
}

void ZRJoystickProxy::onStickMove(PDDeviceInputEvent event) {
  pushDeviceEventToQueue(event);
  trace("onStickMove");
}

void ZRJoystickProxy::onDisconnect(PDBaseEvent event) {
  trace("onDisconnect");
  pushConnectonEventToQueue(event);
}

void ZRJoystickProxy::onConnect(PDBaseEvent event) {
  trace("onConnect");
  pushConnectonEventToQueue(event);
}

// The copy is allocated before the lock is taken, so the lock covers only the push.
void ZRJoystickProxy::pushDeviceEventToQueue(PDDeviceInputEvent& event) {
  auto copy = std::make_unique<PDDeviceInputEvent>(event);
  std::lock_guard guard(g_queueLock);
  m_queue.push_back(std::move(copy));
}

void ZRJoystickProxy::pushConnectonEventToQueue(PDBaseEvent& event) {
  auto copy = std::make_unique<PDBaseEvent>(event);
  std::lock_guard guard(g_queueLock);
  m_queue.push_back(std::move(copy));
}

void ZRJoystickProxy::startListen() {
  if (m_listening) return;
  m_listening = true;
  m_manager->ListenForAllJoysticksForEventTypes(kListenMask, *this);
}

// Freeing every slot means the next connections are numbered again from player1.
void ZRJoystickProxy::stopListening() {
  if (!m_listening) return;
  m_manager->UnListenForAllJoysticksForEventTypes(kListenMask, *this);
  m_listening = false;
  m_slots.fill(kFreeSlot);
}

std::unique_ptr<PDBaseEvent> ZRJoystickProxy::takeFrontEvent() {
  std::lock_guard guard(g_queueLock);
  if (m_queue.empty()) return nullptr;
  std::unique_ptr<PDBaseEvent> event = std::move(m_queue.front());
  m_queue.pop_front();
  return event;
}

// The scripts are called outside the lock, so managers may queue more meanwhile; those arrive in the same loop.
void ZRJoystickProxy::update(ZR_State* state) {
  // Until a script state exists and the game is ready, events stay queued and nothing is taken.
  if (!state || !state->luaState || !ZR_isGameReady(state)) return;
  while (std::unique_ptr<PDBaseEvent> event = takeFrontEvent()) deliver(state, *event);
}

void ZRJoystickProxy::deliver(ZR_State* state, const PDBaseEvent& event) {
  // Null for connection events, which are copied as base events; a button or axis event that is
  // not an input event is dropped.
  const auto* input = dynamic_cast<const PDDeviceInputEvent*>(&event);
  switch (event.getEventType()) {
    case PadwickEventConnect:
      return deliverConnect(state, event.deviceID);
    case PadwickEventDisconnect:
      return deliverDisconnect(state, event.deviceID);
    case PadwickEventButton:
      if (input) deliverButton(state, *input);
      return;
    case PadwickEventAxis:
    case PadwickEventAxis2:
      if (input) deliverAxis(state, *input);
      return;
    default:
      return;
  }
}

// A device that gets no slot because all eight are taken is not reported; otherwise, for example,
// the first gamepad in an empty table takes slot 0 and is announced as player1.
void ZRJoystickProxy::deliverConnect(ZR_State* state, uint32_t deviceID) {
  std::string player;
  if (!getPlayerString(player, assignPlayerFromID(state, deviceID))) return;
  printf("Connect %s ", player.c_str());
  setPlayerConnectionStatus(state, player, true, m_manager->getDevice(deviceID));
}

// A device holding no slot is ignored; the scripts get the name "unknown" and IDs of -1 rather
// than details from the manager.
void ZRJoystickProxy::deliverDisconnect(ZR_State* state, uint32_t deviceID) {
  int32_t slot = slotHolding(deviceID);
  if (slot == kNoSlot) return;
  m_slots[slot] = kFreeSlot;
  std::string player;
  getPlayerString(player, slot + 1);
  printf("Disconnect %s", player.c_str());
  ZR_JoystickConnectedChanged(state, player.c_str(), false, "unknown", -1, -1);
}

// Pressed is true only for PDEventActionDown; any other action reports a release.
void ZRJoystickProxy::deliverButton(ZR_State* state, const PDDeviceInputEvent& event) {
  const char* button = buttonName(event.input);
  std::string player;
  if (!button || !getPlayerString(player, playerForInput(state, event.deviceID))) return;
  bool pressed = event.getAction() == PDEventActionDown;
  printf("Button Pressed %s %s %u\n", player.c_str(), button, static_cast<unsigned>(pressed));
  ZR_JoystickButtonChanged(state, player.c_str(), button, pressed);
}

// Only the new value reaches the scripts; the old one is not used.
void ZRJoystickProxy::deliverAxis(ZR_State* state, const PDDeviceInputEvent& event) {
  const char* axis = axisName(event.input);
  std::string player;
  if (!axis || !getPlayerString(player, playerForInput(state, event.deviceID))) return;
  printf("Axis move %s %s %f\n", player.c_str(), axis, static_cast<double>(event.newValue));
  ZR_JoystickAnalogChanged(state, player.c_str(), axis, event.newValue);
}

// With the game's player type 1 every control belongs to player 1, whichever slot its device holds.
int32_t ZRJoystickProxy::playerForInput(ZR_State* state, uint32_t deviceID) {
  // Any other player type maps a slot to its 1-based player, and a device without a slot to
  // kNoPlayer.
  if (ZR_JoystickGetPlayerType(state) == 1) return 1;
  int32_t slot = slotHolding(deviceID);
  return slot == kNoSlot ? kNoPlayer : slot + 1;
}
