/*
 * Logs at construction, at the engine log's info level, that joysticks will not work; init defers
 * to the joystick manager base, and destruction adds nothing of its own.
 */
#include "PDUSBNullJoystickDeviceManager.h"

#include <ostream>

#include "EELog.h"

namespace padwick {

PDUSBNullJoystickDeviceManager::PDUSBNullJoystickDeviceManager() {
  EELog::GetInstance().GetLogLevel(EE_INFO) << "Using Null Joystick DeviceManager Joysticks will not work"
                                            << std::endl;
}

PDUSBNullJoystickDeviceManager::~PDUSBNullJoystickDeviceManager() = default;

void PDUSBNullJoystickDeviceManager::init() { PDUSBJoystickDeviceManager::init(); }

}  // namespace padwick
