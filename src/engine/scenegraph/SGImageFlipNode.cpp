/*
 * Works on a copy of the input image, so the upstream image's rectangle is never changed; only the
 * copy's rectangle is flipped.
 */
#include "SGImageFlipNode.h"

SGImageFlipNode::SGImageFlipNode() {
  addClassBits(SGImageFlipNodeClass);
  addOutputPort(&output, SGPortValueType::IMAGE);
  addInputPort(&input, SGPortValueType::IMAGE);
  addInputPort(&flipHorizontal, SGPortValueType::BOOLEAN);
  addInputPort(&flipVertical, SGPortValueType::BOOLEAN);
}

void SGImageFlipNode::compute() {
  SGImage image = input.imageValue();
  if (flipHorizontal.boolValue()) image.rect.flipHorizontally();
  if (flipVertical.boolValue()) image.rect.flipVertically();
  // With neither flag set, the output is the input image unchanged.
  output.setValue(image, false);
}

SGPort* SGImageFlipNode::portForID(SGPortID id) {
  switch (id) {
    case SGPortID::output: return &output;
    case SGPortID::input: return &input;
    case SGPortID::flipHorizontal: return &flipHorizontal;
    case SGPortID::flipVertical: return &flipVertical;
    default: return nullptr;
  }
}
