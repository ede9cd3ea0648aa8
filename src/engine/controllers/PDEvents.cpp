/*
 * Builds controller events, clamping input values into -1..1 and stamping them with the current
 * time.
 */
#include "PDEvents.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace padwick {

namespace {

// NaN becomes -1 and other values are clamped into the range, so 1.5 becomes 1.
float clampToUnit(float value) { return std::isnan(value) ? -1.0f : std::clamp(value, -1.0f, 1.0f); }

}  // namespace

PDBaseEvent::PDBaseEvent(PadwickEventType eventType, PDEventAction action, uint32_t timestamp, uint32_t deviceID)
    : deviceID(deviceID), m_timestamp(timestamp), m_eventType(eventType), m_action(action) {}

PDDeviceInputEvent::PDDeviceInputEvent(PadwickEventType eventType, PDEventAction action, uint32_t timestamp,
                                       uint32_t deviceID, uint32_t controlID, float oldValue, float newValue,
                                       PDDeviceInput input)
    : PDBaseEvent(eventType, action, timestamp, deviceID),
      oldValue(clampToUnit(oldValue)),
      newValue(clampToUnit(newValue)),
      controlID(controlID),
      input(input) {}

// The timestamp is whole seconds since the epoch, cut to 32 bits.
uint32_t PDEventTimeNow() { return static_cast<uint32_t>(time(nullptr)); }

}  // namespace padwick
