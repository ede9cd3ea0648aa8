#include "SGColorNode.h"

SGColorNode::SGColorNode() {
  addClassBits(SGColorNodeClass);
  addOutputPort(&output, SGPortValueType::COLOR);
  // Each component starts at 1, so an unset node gives opaque white, and the output is stored to
  // match.
  for (SGNumberPort* component : {&r, &g, &b, &a}) {
    addInputPort(component, SGPortValueType::NUMBER);
    component->storeValue(1.0f);
  }
  output.storeValue(SGColor{1.0f, 1.0f, 1.0f, 1.0f});
}

void SGColorNode::compute() {
  // Components are not clamped: an r of 2 stays 2 in the output.
  output.storeValue(SGColor{r.numberValue(), g.numberValue(), b.numberValue(), a.numberValue()});
}

SGPort* SGColorNode::portForID(SGPortID id) {
  switch (id) {
    case SGPortID::output: return &output;
    case SGPortID::r: return &r;
    case SGPortID::g: return &g;
    case SGPortID::b: return &b;
    case SGPortID::a: return &a;
    default: return nullptr;
  }
}
