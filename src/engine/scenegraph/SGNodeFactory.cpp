// The nodes a space creates by class. A class whose node is not built yet has no maker and creates nothing;
// giving it one is all it takes to make it available to the scripts.

#include "SGArithmeticNode.h"
#include "SGClearNode.h"
#include "SGColorNode.h"
#include "SGImageFlipNode.h"
#include "SGImageLoaderNode.h"
#include "SGParticleSystemNode.h"
#include "SGReplicatorNode.h"
#include "SGSoundListenerNode.h"
#include "SGSoundLoaderNode.h"
#include "SGSoundPlayerNode.h"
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
    {SGParticleSystemNodeClass, make<SGParticleSystemNode>},
    {SGReplicatorNodeClass, makeNested<SGReplicatorNode>},
    {SGSpaceClass, makeNested<SGSpace>},
    {SGSpriteNodeClass, make<SGSpriteNode>},
    {SGSoundListenerNodeClass, make<SGSoundListenerNode>},
    {SGSoundLoaderNodeClass, makeLoader<SGSoundLoaderNode>},
    {SGSoundPlayerNodeClass, makeSoundPlayer},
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
