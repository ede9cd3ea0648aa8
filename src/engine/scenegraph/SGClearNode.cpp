/*
 * The colour is opaque black until the scripts set it.
 */
#include "SGClearNode.h"

SGClearNode::SGClearNode() {
  addClassBits(SGClearNodeClass);
  addInputPort(&color, SGPortValueType::COLOR);
  color.storeValue(SGColor{0.0f, 0.0f, 0.0f, 1.0f});
}
