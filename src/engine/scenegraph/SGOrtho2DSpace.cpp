/*
 * Builds the orthographic space on top of SGSpace: its class bits gain SGOrtho2DSpaceClass, its
 * eight camera inputs become number ports, and each port's id maps back to its field.
 */
#include "SGOrtho2DSpace.h"

SGOrtho2DSpace::SGOrtho2DSpace(SoundManager* soundManager, ZREngineAssetManager* assetManager)
    : SGSpace(soundManager, assetManager) {
  addClassBits(SGOrtho2DSpaceClass);
  for (SGNumberPort* port : {&x, &y, &width, &height, &near, &far, &viewRotation, &modelRotation})
    addInputPort(port, SGPortValueType::NUMBER);
}

SGPort* SGOrtho2DSpace::portForID(SGPortID id) {
  switch (id) {
    case SGPortID::x: return &x;
    case SGPortID::y: return &y;
    case SGPortID::width: return &width;
    case SGPortID::height: return &height;
    case SGPortID::near: return &near;
    case SGPortID::far: return &far;
    case SGPortID::viewRotation: return &viewRotation;
    case SGPortID::modelRotation: return &modelRotation;
    // Any other id gives null, though another node kind may answer it.
    default: return nullptr;
  }
}
