#pragma once

#include "PDUSBJoystickDeviceManager.h"

namespace padwick {

// The manager the player builds: it finds no devices, so it never reports an event.
class PDUSBNullJoystickDeviceManager : public PDUSBJoystickDeviceManager {
 public:
  PDUSBNullJoystickDeviceManager();
  ~PDUSBNullJoystickDeviceManager() override;
  void init() override;
};

}  // namespace padwick
