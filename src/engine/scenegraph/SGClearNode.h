// A render node whose colour the render managers clear the screen with. Its one port answers every port id.
#pragma once

#include "SGPorts.h"

class SGClearNode : public SGRenderNode {
 public:
  SGClearNode();
  // The render managers read the colour when they draw the node; computing only clears the dirty flag.
  void compute() override { setDirty(false); }
  SGPort* portForID(SGPortID) override { return &color; }

  SGColorPort color;
};
