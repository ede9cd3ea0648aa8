/*
 * Rendering goes through render(), reached from compute() or from a reader's pull. It clears the
 * dirty flag, frees the texture it owned, calls the stored renderer only when both the text and
 * the font name are non-empty, and hands the result to offer(). offer() fills the outputs without
 * marking. So render() marks width and height readers only on a size change, while compute() marks
 * image readers every time. nullifyHandle() marks every reader and sets the node dirty before
 * emptying the outputs.
 */
#include "SGStringToImageNode.h"

#include "ZREngineAssetManager.h"

namespace {

// Marks whatever reads `port`, leaving the port's own node as it is.
void markReaders(const SGPort& port) {
  for (SGPort* destination : port.destinations()) destination->markAsDirty();
}

}  // namespace

SGStringToImageNode::SGStringToImageNode(ZREngineAssetManager* assetManager, TextRenderer render)
    : m_assetManager(assetManager), m_render(render) {
  addClassBits(SGStringToImageNodeClass);
  addOutputPort(&image, SGPortValueType::IMAGE);
  addOutputPort(&width, SGPortValueType::NUMBER);
  addOutputPort(&height, SGPortValueType::NUMBER);
  addInputPort(&text, SGPortValueType::STRING);
  addInputPort(&font, SGPortValueType::STRING);
  addInputPort(&fontSize, SGPortValueType::NUMBER);
  addInputPort(&alignment, SGPortValueType::INTEGER);
  addInputPort(&wrap, SGPortValueType::BOOLEAN);
  addInputPort(&wrapWidth, SGPortValueType::NUMBER);
  addInputPort(&wrapHeight, SGPortValueType::NUMBER);
  font.storeValue("LucidaGrande");
  fontSize.storeValue(12.0f);
  alignment.storeValue(ZRTextAlignmentCenter);
  wrapWidth.storeValue(100.0f);
  wrapHeight.storeValue(100.0f);
  // Cast to the loader base, so that the pointer registered here is the same one the destructor
  // removes.
  if (m_assetManager) m_assetManager->addImageLoader(static_cast<ZRTextImageLoader*>(this));
}

SGStringToImageNode::~SGStringToImageNode() {
  freeTexture();
  if (m_assetManager) m_assetManager->removeImageLoader(static_cast<ZRTextImageLoader*>(this));
}

void SGStringToImageNode::compute() {
  render();
  // Readers computed before this rendering still hold the old texture's name, which is now deleted.
  markReaders(image);
}

void SGStringToImageNode::render() {
  // Reading the inputs below must not pull this node into rendering a second time.
  setDirty(false);
  std::string textValue = text.stringValue();
  float size = fontSize.numberValue();
  auto align = static_cast<ZRTextAlignment>(alignment.intValue());
  std::string fontName = font.stringValue();
  freeTexture();
  SGImage rendered;
  if (!textValue.empty() && !fontName.empty()) {
    bool wrapped = wrap.boolValue();
    float boxWidth = wrapWidth.numberValue();
    float boxHeight = wrapHeight.numberValue();
    rendered = m_render(textValue, fontName, size, align, wrapped, boxWidth, boxHeight);
  }
  // A failed or skipped rendering (texture width below 1) is still offered, as an empty image of
  // size 0 by 0. Width and height readers are marked only if that changes the size.
  if (offer(rendered)) {
    markReaders(width);
    markReaders(height);
  }
}

bool SGStringToImageNode::offer(const SGImage& rendered) {
  float renderedWidth = 0.0f;
  float renderedHeight = 0.0f;
  if (rendered.textureWidth < 1) {
    image.setValue(SGImage(), false);
  } else {
    image.setValue(rendered, false);
    // Set only when a texture is offered, so after an empty rendering freeTexture deletes nothing.
    m_ownsTexture = true;
    renderedWidth = static_cast<float>(rendered.getWidth());
    renderedHeight = static_cast<float>(rendered.getHeight());
  }
  // A rendering of 64 by 16 over outputs already at 64 by 16 returns false. Going from 64 by 16 to
  // 80 by 16 stores both values and returns true.
  if (renderedWidth == width.numberValue() && renderedHeight == height.numberValue()) return false;
  width.storeValue(renderedWidth);
  height.storeValue(renderedHeight);
  return true;
}

void SGStringToImageNode::freeTexture() {
  if (!m_ownsTexture) return;
  image.freeImage();
  m_ownsTexture = false;
}

void SGStringToImageNode::nullifyHandle() {
  markReaders(image);
  markReaders(width);
  markReaders(height);
  // Dirty, so that the first reader to pull renders again through computeWhenPulled.
  setDirty(true);
  freeTexture();
  image.setValue(SGImage(), false);
  width.storeValue(0.0f);
  height.storeValue(0.0f);
}

SGPort* SGStringToImageNode::portForID(SGPortID id) {
  switch (id) {
    case SGPortID::image: return &image;
    case SGPortID::width: return &width;
    case SGPortID::height: return &height;
    case SGPortID::text: return &text;
    case SGPortID::font: return &font;
    case SGPortID::fontSize: return &fontSize;
    case SGPortID::alignment: return &alignment;
    case SGPortID::wrap: return &wrap;
    case SGPortID::wrapWidth: return &wrapWidth;
    case SGPortID::wrapHeight: return &wrapHeight;
    default: return nullptr;
  }
}
