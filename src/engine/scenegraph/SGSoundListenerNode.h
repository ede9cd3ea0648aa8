// Places the OpenAL listener. A render node only so that its space computes it every frame; nothing draws it.
#pragma once

#include "SGPorts.h"

class SGSoundListenerNode final : public SGRenderNode {
 public:
  SGSoundListenerNode();

  // Sets the listener position to (x, y, -50) and its gain, on every call, dirty or not.
  void compute() override;
  SGPort* portForID(SGPortID id) override;

  SGNumberPort x;
  SGNumberPort y;
  SGNumberPort gain;
};
