// Turns the name on its input into the sound of that name, decoded once and shared through the asset manager.
// Every computation with a name asks the manager again and marks the output, so each read of it asks anew.
#pragma once

#include <memory>

#include "SGAssetLoaderNode.h"
#include "ZRAssetLoaders.h"

class SGSoundLoaderNode final : public SGAssetLoaderNode, public ZRSoundLoader {
 public:
  // Registers the node with the manager (when there is one).
  explicit SGSoundLoaderNode(ZREngineAssetManager* assetManager);
  ~SGSoundLoaderNode() override;

  void compute() override;
  SGPort* portForID(SGPortID id) override;

  // ZRSoundLoader
  std::string assetName() const override { return currentName(); }
  void nullifySound() override;
  void assetManagerDeleted() override { forgetAssetManager(); }

  // The node's own reference to the sound it last got; null at first and after nullifySound().
  const std::shared_ptr<SGSound>& sound() const { return m_sound; }

  SGSoundPort asset;

 private:
  std::shared_ptr<SGSound> m_sound;
};
