// What the frame and play entry points need of the game-controller layer. The controller library defines the
// accessors and installs its process-wide proxy before main; with none installed, those steps are skipped.
#pragma once

#include "ZREngine.h"

class ZRGameControllerProxy {
 public:
  virtual ~ZRGameControllerProxy() = default;
  virtual void startListening() = 0;
  virtual void stopListening() = 0;
  // Hands queued controller events to the scripts through the joystick entry points.
  virtual void update(ZR_State* state) = 0;
};

void ZRSetGameControllerProxy(ZRGameControllerProxy* proxy);
ZRGameControllerProxy* ZRGetGameControllerProxy();
