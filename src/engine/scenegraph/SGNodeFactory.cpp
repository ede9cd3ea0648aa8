// The nodes a space creates by class. A class whose node is not built yet has no maker and creates nothing;
// giving it one is all it takes to make it available to the scripts.

#include "SGArithmeticNode.h"
#include "SGClearNode.h"
#include "SGColorNode.h"
#include "SGImageFlipNode.h"
#include "SGImageLoaderNode.h"
#include "SGSoundListenerNode.h"
#include "SGSoundLoaderNode.h"
#include "SGSoundPlayerNode.h"
#include "SGSpace.h"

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

template <class Node>
SGNode* makeLoader(SGSpace& space) {
  return new Node(space.assetManager());
}

SGNode* makeSoundPlayer(SGSpace& space) { return new SGSoundPlayerNode(space.soundManager()); }

struct FactoryEntry {
  SGNodeClass nodeClass;
  Maker make;
};

const FactoryEntry kFactory[] = {
    {SGArithmeticNodeClass, make<SGArithmeticNode>},
    {SGClearNodeClass, make<SGClearNode>},
    {SGColorNodeClass, make<SGColorNode>},
    {SGImageLoaderNodeClass, makeLoader<SGImageLoaderNode>},
    {SGParticleSystemNodeClass, nullptr},  // SGParticleSystemNode()
    {SGReplicatorNodeClass, nullptr},      // SGReplicatorNode(&space)
    {SGSpaceClass, makeNested<SGSpace>},
    {SGSpriteNodeClass, nullptr},          // SGSpriteNode()
    {SGSoundListenerNodeClass, make<SGSoundListenerNode>},
    {SGSoundLoaderNodeClass, makeLoader<SGSoundLoaderNode>},
    {SGSoundPlayerNodeClass, makeSoundPlayer},
    {SGStringToImageNodeClass, nullptr},   // SGStringToImageNode(space.assetManager())
    {SGWrapNodeClass, nullptr},            // SGWrapNode(&space)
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
