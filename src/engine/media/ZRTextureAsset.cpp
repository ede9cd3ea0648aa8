#include "ZRTextureAsset.h"

#include "SGImageProcessor.h"

ZRTextureAsset::ZRTextureAsset(const std::string& path, bool /*flag*/, ZRIAssetObserver* observer, bool useVariants)
    : ZRBaseAsset<SGImage>(path, observer) {
  std::unique_ptr<SGImageBuffer> buffer = SGImageProcessor().import(path, 0, useVariants);
  if (!buffer) return;
  buffer->bake();
  m_image = static_cast<const SGImage&>(*buffer);
}

ZRTextureAsset::~ZRTextureAsset() { m_image.freeImage(); }
