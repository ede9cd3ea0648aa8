#include "SGImageLoaderNode.h"

#include "ZREngineAssetManager.h"

namespace {

// The empty image's look: no texture and a rectangle of nothing.
bool hasNoTexture(const SGImage& image) {
  const SGTextureRect& rect = image.rect;
  return image.texture == 0 && rect.x0 == 0.0f && rect.y0 == 0.0f && rect.x1 == 0.0f && rect.y1 == 0.0f;
}

}  // namespace

SGImageLoaderNode::SGImageLoaderNode(ZREngineAssetManager* assetManager) : SGAssetLoaderNode(assetManager) {
  addClassBits(SGImageLoaderNodeClass);
  addOutputPort(&asset, SGPortValueType::IMAGE);
  addInputPort(&name, SGPortValueType::ASSETNAME);
  if (ZREngineAssetManager* manager = this->assetManager()) manager->addImageLoader(static_cast<ZRImageLoader*>(this));
}

SGImageLoaderNode::~SGImageLoaderNode() {
  asset.markAsDirty();
  m_imageHandle.reset();
  if (ZREngineAssetManager* manager = assetManager()) manager->removeImageLoader(static_cast<ZRImageLoader*>(this));
}

void SGImageLoaderNode::compute() {
  // A copy: the lookups below run script code, which may change the port.
  const std::string text = name.stringValue();
  ZREngineAssetManager* manager = assetManager();
  if (text.empty() || !manager) {
    asset.setValue(SGImage(), false);
    return;
  }
  m_imageHandle = std::make_unique<ZRAssetHandle<SGImage>>(manager->imageForName(text.c_str()));
  // An image cached without a texture may load now (its file may have arrived since): one more request.
  if (m_imageHandle->get() && hasNoTexture(*m_imageHandle->get()) && assetManager()) {
    m_imageHandle = std::make_unique<ZRAssetHandle<SGImage>>(manager->imageForName(text.c_str()));
  }
  const SGImage* image = m_imageHandle->get();
  asset.setValue(image ? *image : SGImage(), false);
}

SGPort* SGImageLoaderNode::portForID(SGPortID id) { return loaderPortForID(id, asset); }

void SGImageLoaderNode::nullifyHandle() {
  asset.markAsDirty();
  m_imageHandle.reset();
}
