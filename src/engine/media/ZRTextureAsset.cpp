#include "ZRTextureAsset.h"

#include "SGImageProcessor.h"
#include "ZRLog.h"

ZRTextureAsset::ZRTextureAsset(const std::string& path, bool /*flag*/, ZRIAssetObserver* observer, bool useVariants)
    : ZRBaseAsset<SGImage>(path, observer) {
  std::unique_ptr<SGImageBuffer> buffer = SGImageProcessor().import(path, 0, useVariants);
  if (!buffer) {
    // Cached as the empty image like any other; the line is the only sign a game's picture is missing.
    LOGE("ZRTextureAsset", "cannot load the image %s", path.c_str());
    return;
  }
  buffer->bake();
  m_image = static_cast<const SGImage&>(*buffer);
}

ZRTextureAsset::~ZRTextureAsset() { m_image.freeImage(); }
