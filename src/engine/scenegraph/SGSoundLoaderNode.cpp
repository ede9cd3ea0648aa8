/*
 * Resolves the name input to a sound through the asset manager and publishes it on the asset
 * output. It is registered with the manager only while both exist, and it drops its reference when
 * the manager asks.
 */
#include "SGSoundLoaderNode.h"

#include "ZREngineAssetManager.h"

SGSoundLoaderNode::SGSoundLoaderNode(ZREngineAssetManager* assetManager) : SGAssetLoaderNode(assetManager) {
  addClassBits(SGSoundLoaderNodeClass);
  addOutputPort(&asset, SGPortValueType::SOUND);
  addInputPort(&name, SGPortValueType::ASSETNAME);
  if (ZREngineAssetManager* manager = this->assetManager()) manager->addSoundLoader(this);
}

SGSoundLoaderNode::~SGSoundLoaderNode() {
  if (ZREngineAssetManager* manager = assetManager()) manager->removeSoundLoader(this);
}

void SGSoundLoaderNode::compute() {
  const std::string text = name.stringValue();
  // An empty name leaves the sound and the output as they were, unmarked.
  if (text.empty()) return;
  ZREngineAssetManager* manager = assetManager();
  // With the manager gone the sound becomes null, and the output then carries null.
  m_sound = manager ? manager->soundForName(text.c_str()) : nullptr;
  // Always marks, this node included: every read of the output asks the manager again.
  asset.setValue(m_sound);
}

SGPort* SGSoundLoaderNode::portForID(SGPortID id) { return loaderPortForID(id, asset); }

void SGSoundLoaderNode::nullifySound() {
  // Downstream readers are marked to recompute before the node's own reference is dropped.
  asset.markAsDirty();
  m_sound.reset();
}
