/*
 * Pushes the x, y and gain ports into the OpenAL listener each time it computes, starting at (240,
 * 160) with gain 1.
 */
#include "SGSoundListenerNode.h"

#include <AL/al.h>

SGSoundListenerNode::SGSoundListenerNode() {
  addClassBits(SGSoundListenerNodeClass);
  addInputPort(&x, SGPortValueType::NUMBER);
  addInputPort(&y, SGPortValueType::NUMBER);
  addInputPort(&gain, SGPortValueType::NUMBER);
  x.storeValue(240.0f);
  y.storeValue(160.0f);
  gain.storeValue(1.0f);
}

// numberValue follows connections, so connected inputs compute first; nothing here reads or clears
// the dirty flag.
void SGSoundListenerNode::compute() {
  // Behind the screen, so that sources on it are heard from in front.
  alListener3f(AL_POSITION, x.numberValue(), y.numberValue(), -50.0f);
  alListenerf(AL_GAIN, gain.numberValue());
}

SGPort* SGSoundListenerNode::portForID(SGPortID id) {
  switch (id) {
    case SGPortID::x: return &x;
    case SGPortID::y: return &y;
    case SGPortID::gain: return &gain;
    default: return nullptr;
  }
}
