// Mirrors an image's texture rectangle horizontally, vertically or both.
#pragma once

#include "SGPorts.h"

class SGImageFlipNode : public SGNode {
 public:
  SGImageFlipNode();
  void compute() override;
  SGPort* portForID(SGPortID id) override;

  SGImagePort output;
  SGImagePort input;
  SGBooleanPort flipHorizontal;
  SGBooleanPort flipVertical;
};
