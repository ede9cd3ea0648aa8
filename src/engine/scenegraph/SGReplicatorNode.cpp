/*
 * Registers the replicator's angle, spacing and copies inputs and answers them by port ID; any
 * other ID gets null.
 */
#include "SGReplicatorNode.h"

SGReplicatorNode::SGReplicatorNode(SGSpace* parent) : SGSpace(parent) {
  addClassBits(SGReplicatorNodeClass);
  addInputPort(&angle, SGPortValueType::NUMBER);
  addInputPort(&spacing, SGPortValueType::NUMBER);
  addInputPort(&copies, SGPortValueType::INTEGER);
  // Stored without marking, so a new replicator draws its nodes once.
  copies.storeValue(1);
}

SGPort* SGReplicatorNode::portForID(SGPortID id) {
  switch (id) {
    case SGPortID::angle: return &angle;
    case SGPortID::spacing: return &spacing;
    case SGPortID::copies: return &copies;
    default: return nullptr;
  }
}
