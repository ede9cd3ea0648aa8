// The base of every device manager: it keeps the connected devices by ID, lets listeners register for event types
// and turns device changes into events for them. It takes no locks: use one manager from one thread at a time.
#pragma once

#include <stdint.h>

#include <map>

#include "IPDJoystickListener.h"
#include "PDBaseDevice.h"
#include "PDEvents.h"

namespace padwick {

class PDBaseManager {
 public:
  using ListenerMap = std::multimap<PadwickEventType, IPDJoystickListener*>;

  PDBaseManager() = default;
  PDBaseManager(const PDBaseManager&) = delete;
  PDBaseManager& operator=(const PDBaseManager&) = delete;
  virtual ~PDBaseManager();

  virtual void init();
  // Takes ownership of the device and tells the listeners it connected.
  virtual void addDevice(PDBaseDevice* device);
  // Tells the listeners the device went and deletes it.
  virtual void removeDevice(PDBaseDevice* device);
  // Raw values are scaled from minimum..maximum to -1..1 before they are reported.
  virtual void inputOnDeviceChanged(PadwickEventType type, PDEventAction action, PDDeviceInput input,
                                    uint32_t deviceID, uint32_t controlID, int newValue, int oldValue, long minimum,
                                    long maximum);
  virtual void inputOnDeviceChangedWithNormilzedValues(PadwickEventType type, PDEventAction action,
                                                       PDDeviceInput input, uint32_t deviceID, uint32_t controlID,
                                                       float newValue, float oldValue, long minimum, long maximum);
  // A process-wide counter starting at 1.
  virtual uint32_t getNextID();

  // With the connect bit set, the listener first hears of every known device, in ID order.
  void ListenForAllJoysticksForEventTypes(unsigned mask, IPDJoystickListener& listener);
  void UnListenForAllJoysticksForEventTypes(unsigned mask, IPDJoystickListener& listener);
  void UnListenForAllJoysticksForEventType(PadwickEventType type, IPDJoystickListener& listener);
  void updateEvent(PDBaseEvent& event);
  PDBaseDevice* getDevice(uint32_t deviceID);

 protected:
  ListenerMap m_allJoystickListeners;
  std::map<uint32_t, ListenerMap> m_deviceListeners;  // per device; filled by subclasses only
  std::map<uint32_t, PDBaseDevice*> m_devices;        // owned
};

}  // namespace padwick
