#pragma once

#include "PDUSBDeviceManager.h"

namespace padwick {

// The USB joystick manager; concrete ones decide where devices come from.
class PDUSBJoystickDeviceManager : public PDUSBDeviceManager {
 public:
  ~PDUSBJoystickDeviceManager() override;
  void init() override;
};

}  // namespace padwick
