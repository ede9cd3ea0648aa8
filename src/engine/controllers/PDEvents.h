// Controller events of the padwick library: what happened (the event type), to which device, and for inputs
// which control moved from which value to which.
#pragma once

#include <stdint.h>

namespace padwick {

// Bit values; listeners register with a mask of them.
enum PadwickEventType : uint32_t {
  PadwickEventConnect = 2,
  PadwickEventDisconnect = 4,
  PadwickEventButton = 8,
  PadwickEventAxis = 16,
  PadwickEventAxis2 = 32,
};

// On a button event 1 means down and any other value up; connect and disconnect events carry 2.
enum PDEventAction : uint32_t {
  PDEventActionDown = 1,
  PDEventActionConnection = 2,
};

// The logical control an input event reports. Devices may report values without a name here.
enum PDDeviceInput : uint32_t {
  PDInputLeftStickX = 0,
  PDInputLeftStickY = 1,
  PDInputRightStickX = 2,
  PDInputRightStickY = 3,
  PDInputDpadUp = 7,
  PDInputDpadDown = 8,
  PDInputDpadLeft = 9,
  PDInputDpadRight = 10,
  PDInputButtonA = 12,
  PDInputButtonB = 13,
  PDInputButtonX = 14,
  PDInputButtonY = 15,
  PDInputLeftShoulder1 = 16,
  PDInputRightShoulder1 = 17,
  PDInputLeftShoulder2 = 18,
  PDInputRightShoulder2 = 19,
  PDInputSelect = 20,
  PDInputStart = 21,
  PDInputLeftStickClick = 22,
  PDInputRightStickClick = 23,
  PDInputLeftTrigger = 39,
  PDInputRightTrigger = 40,
};

class PDBaseEvent {
 public:
  PDBaseEvent(PadwickEventType eventType, PDEventAction action, uint32_t timestamp, uint32_t deviceID);
  virtual ~PDBaseEvent() = default;
  PDBaseEvent(const PDBaseEvent&) = default;
  PDBaseEvent& operator=(const PDBaseEvent&) = default;

  virtual uint32_t getTimestamp() const { return m_timestamp; }
  virtual PadwickEventType getEventType() const { return m_eventType; }
  virtual PDEventAction getAction() const { return m_action; }

  uint32_t deviceID;

 protected:
  uint32_t m_timestamp;  // seconds since the epoch
  PadwickEventType m_eventType;
  PDEventAction m_action;
};

// A button or axis change. Both values are kept within -1 to 1; a value that is not a number becomes -1.
class PDDeviceInputEvent : public PDBaseEvent {
 public:
  PDDeviceInputEvent(PadwickEventType eventType, PDEventAction action, uint32_t timestamp, uint32_t deviceID,
                     uint32_t controlID, float oldValue, float newValue, PDDeviceInput input);

  float oldValue;
  float newValue;
  uint32_t controlID;
  PDDeviceInput input;
};

// The current time as an event timestamp.
uint32_t PDEventTimeNow();

}  // namespace padwick
