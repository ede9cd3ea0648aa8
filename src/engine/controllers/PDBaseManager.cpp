/*
 * Keeps owned devices by ID and hands each event to its listeners. addDevice and removeDevice
 * raise connect and disconnect events, while raw input is scaled to -1..1 and wrapped in an input
 * event before reaching updateEvent. updateEvent reaches the all-device listeners first and then,
 * for input events only, the listeners registered for that device. Listeners are raw pointers, so
 * each must unregister before it is destroyed.
 */
#include "PDBaseManager.h"

#include <atomic>
#include <iterator>
#include <ostream>
#include <vector>

#include "EELog.h"

namespace padwick {

namespace {

constexpr PadwickEventType kEventTypes[] = {PadwickEventConnect, PadwickEventDisconnect, PadwickEventButton,
                                            PadwickEventAxis, PadwickEventAxis2};

// An atomic counter, so IDs stay unique across threads, and the first ID handed out is 1.
constinit std::atomic<uint32_t> g_nextID{1};

bool isInputType(PadwickEventType type) {
  return type == PadwickEventButton || type == PadwickEventAxis || type == PadwickEventAxis2;
}

// A copy, so a listener may register or unregister while the event is being handed out.
std::vector<IPDJoystickListener*> listenersOf(const PDBaseManager::ListenerMap& listeners, PadwickEventType type) {
  std::vector<IPDJoystickListener*> found;
  auto [first, last] = listeners.equal_range(type);
  for (auto it = first; it != last; ++it) found.push_back(it->second);
  return found;
}

// Calls the operation the event's type selects. An input type on an event that carries no input is not handed out.
void deliver(IPDJoystickListener& listener, const PDBaseEvent& event) {
  PadwickEventType type = event.getEventType();
  if (type == PadwickEventConnect) return listener.onConnect(event);
  if (type == PadwickEventDisconnect) return listener.onDisconnect(event);
  const auto* input = dynamic_cast<const PDDeviceInputEvent*>(&event);
  if (!input) return;
  if (type == PadwickEventButton) {
    // Any action other than down is reported as a button release.
    if (input->getAction() == PDEventActionDown) return listener.onButtonDown(*input);
    return listener.onButtonUp(*input);
  }
  if (type == PadwickEventAxis || type == PadwickEventAxis2) listener.onStickMove(*input);
}

void dispatch(const PDBaseManager::ListenerMap& listeners, const PDBaseEvent& event) {
  for (IPDJoystickListener* listener : listenersOf(listeners, event.getEventType())) deliver(*listener, event);
}

template <class Value>
void logDebug(const char* text, Value value) {
  // EE_DEBUG maps to a stream without output, so these calls write nothing.
  EELog::GetInstance().GetLogLevel(EE_DEBUG) << text << value << std::endl;
}

void dispatchConnection(PDBaseManager& manager, PadwickEventType type, uint32_t deviceID) {
  PDBaseEvent event(type, PDEventActionConnection, PDEventTimeNow(), deviceID);
  manager.updateEvent(event);
}

}  // namespace

PDBaseManager::~PDBaseManager() {
  for (auto& [id, device] : m_devices) delete device;
}

void PDBaseManager::init() { m_devices.clear(); }

void PDBaseManager::addDevice(PDBaseDevice* device) {
  if (!device) return;
  uint32_t id = device->getID();
  // A device whose ID is already present replaces the map entry.
  m_devices[id] = device;
  dispatchConnection(*this, PadwickEventConnect, id);
  logDebug("added device with ID ", id);
  logDebug("device map ", m_devices.size());
}

void PDBaseManager::removeDevice(PDBaseDevice* device) {
  if (!device) return;
  uint32_t id = device->getID();
  // The entry is erased before listeners hear of the disconnect, and the device is deleted only
  // afterwards, so listeners receive just its ID.
  m_devices.erase(id);
  dispatchConnection(*this, PadwickEventDisconnect, id);
  logDebug("removed device with ID ", id);
  delete device;
  logDebug("device map ", m_devices.size());
}

void PDBaseManager::inputOnDeviceChanged(PadwickEventType type, PDEventAction action, PDDeviceInput input,
                                         uint32_t deviceID, uint32_t controlID, int newValue, int oldValue,
                                         long minimum, long maximum) {
  // For example, minimum 0 and maximum 255 map a value of 255 to 1, 0 to -1 and 128 to about
  // 0.0039, while a zero range reports -1.
  const double range = static_cast<double>(maximum) - static_cast<double>(minimum);
  auto normalise = [&](int value) {
    if (range == 0) return -1.0f;
    return static_cast<float>(2.0 * (value - static_cast<double>(minimum)) / range - 1.0);
  };
  inputOnDeviceChangedWithNormilzedValues(type, action, input, deviceID, controlID, normalise(newValue),
                                          normalise(oldValue), minimum, maximum);
}

void PDBaseManager::inputOnDeviceChangedWithNormilzedValues(PadwickEventType type, PDEventAction action,
                                                            PDDeviceInput input, uint32_t deviceID,
                                                            uint32_t controlID, float newValue, float oldValue,
                                                            long, long) {
  // The constructor takes the old value before the new one, which is the reverse of this method's
  // parameters.
  PDDeviceInputEvent event(type, action, PDEventTimeNow(), deviceID, controlID, oldValue, newValue, input);
  updateEvent(event);
}

uint32_t PDBaseManager::getNextID() { return g_nextID.fetch_add(1); }

void PDBaseManager::ListenForAllJoysticksForEventTypes(unsigned mask, IPDJoystickListener& listener) {
  if (mask & PadwickEventConnect) {
    std::vector<uint32_t> known;
    // IDs are copied first, so a listener that adds or removes devices in onConnect does not
    // disturb the loop.
    for (const auto& [id, device] : m_devices) known.push_back(id);
    for (uint32_t id : known) listener.onConnect(PDBaseEvent(PadwickEventConnect, PDEventActionConnection,
                                                             PDEventTimeNow(), id));
  }
  for (PadwickEventType type : kEventTypes) {
    // Registering the same listener twice stores it twice, so it receives each event twice until
    // it unregisters.
    if (mask & type) m_allJoystickListeners.emplace(type, &listener);
  }
}

void PDBaseManager::UnListenForAllJoysticksForEventTypes(unsigned mask, IPDJoystickListener& listener) {
  for (PadwickEventType type : kEventTypes) {
    if (mask & type) UnListenForAllJoysticksForEventType(type, listener);
  }
}

void PDBaseManager::UnListenForAllJoysticksForEventType(PadwickEventType type, IPDJoystickListener& listener) {
  auto [first, last] = m_allJoystickListeners.equal_range(type);
  // Every entry for this listener under the type is removed, duplicates included.
  for (auto it = first; it != last;) it = it->second == &listener ? m_allJoystickListeners.erase(it) : std::next(it);
}

void PDBaseManager::updateEvent(PDBaseEvent& event) {
  dispatch(m_allJoystickListeners, event);
  // Per-device listeners hear input events only, never connect or disconnect events.
  if (!isInputType(event.getEventType())) return;
  auto device = m_deviceListeners.find(event.deviceID);
  if (device != m_deviceListeners.end()) dispatch(device->second, event);
}

PDBaseDevice* PDBaseManager::getDevice(uint32_t deviceID) {
  auto found = m_devices.find(deviceID);
  return found == m_devices.end() ? nullptr : found->second;
}

}  // namespace padwick
