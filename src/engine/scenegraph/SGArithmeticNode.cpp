/*
 * Each compute reads both numbers and the first character of the operation text, then stores the
 * result; the operation starts as "+", so a fresh node adds.
 */
#include "SGArithmeticNode.h"

#include <cmath>

SGArithmeticNode::SGArithmeticNode() {
  addClassBits(SGArithmeticNodeClass);
  addOutputPort(&output, SGPortValueType::NUMBER);
  addInputPort(&input1, SGPortValueType::NUMBER);
  addInputPort(&input2, SGPortValueType::NUMBER);
  addInputPort(&operation, SGPortValueType::STRING);
  operation.storeValue("+");
}

void SGArithmeticNode::compute() {
  float a = input1.numberValue();
  float b = input2.numberValue();
  const std::string& op = operation.stringValue();
  float result = 0.0f;
  // An empty text maps to '\0' and falls to default, giving 0, and "sin" picks sine as "s" does.
  // Example: a = 2, b = 0 with 'c' gives 2 × cos 0 = 2.
  switch (op.empty() ? '\0' : op[0]) {
    case '+': result = a + b; break;
    case '-': result = a - b; break;
    case '*': result = a * b; break;
    case '/': result = a / b; break;
    case '%': result = std::fmod(a, b); break;
    case 'c': result = a * std::cos(b); break;
    case 's': result = a * std::sin(b); break;
    default: break;
  }
  output.storeValue(result);
}

SGPort* SGArithmeticNode::portForID(SGPortID id) {
  switch (id) {
    case SGPortID::output: return &output;
    case SGPortID::input1: return &input1;
    case SGPortID::input2: return &input2;
    case SGPortID::operation: return &operation;
    default: return nullptr;
  }
}
