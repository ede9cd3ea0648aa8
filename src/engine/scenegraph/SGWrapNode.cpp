/*
 * Registers the six wrap inputs and answers port lookups by id. Any id outside these six gives
 * null, so portForID reaches no other port on a wrap space.
 */
#include "SGWrapNode.h"

SGWrapNode::SGWrapNode(SGSpace* parent) : SGSpace(parent) {
  addClassBits(SGWrapNodeClass);
  addInputPort(&x, SGPortValueType::NUMBER);
  addInputPort(&y, SGPortValueType::NUMBER);
  addInputPort(&wrapX, SGPortValueType::BOOLEAN);
  addInputPort(&wrapY, SGPortValueType::BOOLEAN);
  addInputPort(&wrapWidth, SGPortValueType::NUMBER);
  addInputPort(&wrapHeight, SGPortValueType::NUMBER);
}

SGPort* SGWrapNode::portForID(SGPortID id) {
  switch (id) {
    case SGPortID::x: return &x;
    case SGPortID::y: return &y;
    case SGPortID::wrapX: return &wrapX;
    case SGPortID::wrapY: return &wrapY;
    case SGPortID::wrapWidth: return &wrapWidth;
    case SGPortID::wrapHeight: return &wrapHeight;
    default: return nullptr;
  }
}
