/*
 * Holds the port lookup and name reading shared by the image and sound loaders.
 */
#include "SGAssetLoaderNode.h"

#include "ZREngineAssetManager.h"

SGAssetLoaderNode::SGAssetLoaderNode(ZREngineAssetManager* assetManager) : m_assetManager(ZRLiveRefTo(assetManager)) {
  addClassBits(SGAssetLoaderNodeClass);
}

std::string SGAssetLoaderNode::currentName() const {
  // A connected name gives its source port's value; an unconnected one gives the text stored on
  // the port.
  if (SGPort* source = name.source()) return source->stringValue();
  return name.storedValue();
}

SGPort* SGAssetLoaderNode::loaderPortForID(SGPortID id, SGPort& asset) {
  switch (id) {
    case SGPortID::asset: return &asset;
    case SGPortID::name: return &name;
    default: return nullptr;
  }
}
