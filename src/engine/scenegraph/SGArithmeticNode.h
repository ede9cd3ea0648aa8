// output = input1 <operation> input2, in single precision; the first character of the operation text chooses:
// + - * / % (remainder), c (input1 × cos input2) and s (input1 × sin input2), radians; anything else gives 0.
#pragma once

#include "SGPorts.h"

class SGArithmeticNode : public SGNode {
 public:
  SGArithmeticNode();
  void compute() override;
  SGPort* portForID(SGPortID id) override;

  SGNumberPort output;
  SGNumberPort input1;
  SGNumberPort input2;
  SGStringPort operation;
};
