// Joins four numbers into a colour, unclamped.
#pragma once

#include "SGPorts.h"

class SGColorNode : public SGNode {
 public:
  SGColorNode();
  void compute() override;
  SGPort* portForID(SGPortID id) override;

  SGColorPort output;
  SGNumberPort r;
  SGNumberPort g;
  SGNumberPort b;
  SGNumberPort a;
};
