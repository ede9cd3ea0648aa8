// The nodes a space creates by class. A class whose node is not built yet has no maker and creates nothing;
// giving it one is all it takes to make it available to the scripts.

#include "SGArithmeticNode.h"
#include "SGClearNode.h"
#include "SGColorNode.h"
#include "SGImageFlipNode.h"
#include "SGParticleSystemNode.h"
#include "SGReplicatorNode.h"
#include "SGSpace.h"
#include "SGSpriteNode.h"
#include "SGStringToImageNode.h"
#include "SGWrapNode.h"

namespace {

using Maker = SGNode* (*)(SGSpace& space);

template <class Node>
SGNode* make(SGSpace&) {
  return new Node();
}

template <class Node>
SGNode* makeNested(SGSpace& parent) {
  return new Node(&parent);
}

struct FactoryEntry {
  SGNodeClass nodeClass;
  Maker make;
};

const FactoryEntry kFactory[] = {
    {SGArithmeticNodeClass, make<SGArithmeticNode>},
    {SGClearNodeClass, make<SGClearNode>},
    {SGColorNodeClass, make<SGColorNode>},
    {SGImageLoaderNodeClass, nullptr},     // SGImageLoaderNode(space.assetManager())
    {SGParticleSystemNodeClass, make<SGParticleSystemNode>},
    {SGReplicatorNodeClass, makeNested<SGReplicatorNode>},
    {SGSpaceClass, makeNested<SGSpace>},
    {SGSpriteNodeClass, make<SGSpriteNode>},
    {SGSoundListenerNodeClass, nullptr},   // SGSoundListenerNode()
    {SGSoundLoaderNodeClass, nullptr},     // SGSoundLoaderNode(space.assetManager())
    {SGSoundPlayerNodeClass, nullptr},     // SGSoundPlayerNode(space.soundManager())
    {SGStringToImageNodeClass, [](SGSpace& space) -> SGNode* { return new SGStringToImageNode(space.assetManager()); }},
    {SGWrapNodeClass, makeNested<SGWrapNode>},
    {SGImageFlipNodeClass, make<SGImageFlipNode>},
};

}  // namespace

SGNode* SGSpace::createNode(SGNodeClass nodeClass) {
  for (const FactoryEntry& entry : kFactory) {
    if (entry.nodeClass != nodeClass || !entry.make) continue;
    SGNode* node = entry.make(*this);
    addNode(node);
    return node;
  }
  return nullptr;
}
