// Turns the name on its input into the image of that name, loaded once and shared through the asset manager. The
// handle it holds keeps the image loaded until the node computes again, is told to drop it, or goes.
#pragma once

#include <memory>

#include "SGAssetLoaderNode.h"
#include "ZRAsset.h"
#include "ZRAssetLoaders.h"

class SGImageLoaderNode final : public SGAssetLoaderNode, public ZRImageLoader {
 public:
  // Registers the node with the manager (when there is one).
  explicit SGImageLoaderNode(ZREngineAssetManager* assetManager);
  ~SGImageLoaderNode() override;

  void compute() override;
  SGPort* portForID(SGPortID id) override;

  // ZRImageLoader
  std::string assetName() const override { return currentName(); }
  void nullifyHandle() override;
  void assetManagerDeleted() override { forgetAssetManager(); }

  // The handle the manager last gave for the name; null at first and after nullifyHandle().
  const ZRAssetHandle<SGImage>* imageHandle() const { return m_imageHandle.get(); }

  SGImagePort asset;

 private:
  std::unique_ptr<ZRAssetHandle<SGImage>> m_imageHandle;
};
