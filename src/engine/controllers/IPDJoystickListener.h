// What a device manager calls when a controller event of a registered type happens. It may call from any thread.
#pragma once

#include "PDEvents.h"

namespace padwick {

class IPDJoystickListener {
 public:
  virtual void onButtonDown(PDDeviceInputEvent event) = 0;
  virtual void onButtonUp(PDDeviceInputEvent event) = 0;
  virtual void onStickMove(PDDeviceInputEvent event) = 0;
  virtual void onDisconnect(PDBaseEvent event) = 0;
  virtual void onConnect(PDBaseEvent event) = 0;
  virtual ~IPDJoystickListener() = default;
};

}  // namespace padwick
