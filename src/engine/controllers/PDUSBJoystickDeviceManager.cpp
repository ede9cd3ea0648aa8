/*
 * Destruction and init defer straight to the USB device manager base.
 */
#include "PDUSBJoystickDeviceManager.h"

namespace padwick {

PDUSBJoystickDeviceManager::~PDUSBJoystickDeviceManager() = default;

void PDUSBJoystickDeviceManager::init() { PDUSBDeviceManager::init(); }

}  // namespace padwick
