// An image asset: the file imported and uploaded into a texture when the asset is made; the texture is deleted
// with the asset.
#pragma once

#include "SGImage.h"
#include "ZRAsset.h"

class ZRTextureAsset : public ZRBaseAsset<SGImage> {
 public:
  // Imports `path` (resolution variants tried when `useVariants`) and uploads it; the image stays empty when the
  // file cannot be read. `flag` is the second answer of the scripts' image lookup, which images do not use.
  ZRTextureAsset(const std::string& path, bool flag, ZRIAssetObserver* observer, bool useVariants);
  ~ZRTextureAsset() override;

  SGImage* asset() override { return &m_image; }
  const SGImage& image() const { return m_image; }

 private:
  SGImage m_image;
};
