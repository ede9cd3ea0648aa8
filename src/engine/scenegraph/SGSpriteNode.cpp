/*
 * Sprite node whose compute turns its fifteen inputs into one cached draw state, and only when the
 * node is dirty. SGSpriteTileKey takes from a draw state the half extents, tile size, image,
 * wrapping and anchors. matches() compares two keys field by field.
 */
#include "SGSpriteNode.h"

SGSpriteTileKey SGSpriteTileKey::of(const SGSpriteDrawState& state) {
  // The tile size comes from state.image.width and height, which refreshDrawState fills from the
  // tileWidth and tileHeight ports, not from the texture.
  return SGSpriteTileKey{state.rect.halfWidth,      state.rect.halfHeight,    state.image.width,
                         state.image.height,         state.image,              state.horizontalWrapping,
                         state.verticalWrapping,     state.horizontalAnchor,   state.verticalAnchor};
}

bool SGSpriteTileKey::matches(const SGSpriteTileKey& other) const {
  // Images compare only by texture and texture-rect corners. Floats use ==, so a NaN half extent
  // never matches, not even its own key.
  const SGTextureRect& a = image.rect;
  const SGTextureRect& b = other.image.rect;
  return halfWidth == other.halfWidth && halfHeight == other.halfHeight && tileWidth == other.tileWidth &&
         tileHeight == other.tileHeight && image.texture == other.image.texture && a.x0 == b.x0 && a.y0 == b.y0 &&
         a.x1 == b.x1 && a.y1 == b.y1 && horizontalWrapping == other.horizontalWrapping &&
         verticalWrapping == other.verticalWrapping && horizontalAnchor == other.horizontalAnchor &&
         verticalAnchor == other.verticalAnchor;
}

SGSpriteNode::SGSpriteNode() {
  addClassBits(SGSpriteNodeClass);
  addInputPort(&color, SGPortValueType::COLOR);
  addInputPort(&image, SGPortValueType::IMAGE);
  for (SGNumberPort* port : {&x, &y, &width, &height, &angle}) addInputPort(port, SGPortValueType::NUMBER);
  for (SGIntegerPort* port : {&blendingMode, &horizontalWrapping, &verticalWrapping, &horizontalAnchor,
                              &verticalAnchor, &tileHeight, &tileWidth})
    addInputPort(port, SGPortValueType::INTEGER);
  addInputPort(&visible, SGPortValueType::BOOLEAN);
  // Only visible starts non-zero; the number and integer inputs start at 0.
  visible.storeValue(true);
}

void SGSpriteNode::compute() {
  // A clean sprite keeps its last draw state and reads no input.
  if (!isDirty()) return;
  // Cleared before the reads, so anything that marks this node during them causes a fresh refresh
  // at the next compute.
  setDirty(false);
  refreshDrawState();
}

// Reads the inputs in a fixed order: a connected input may compute a node that calls the scripts.
void SGSpriteNode::refreshDrawState() {
  SGSpriteDrawState& state = m_drawState;
  state.color = color.colorValue();
  SGImage drawImage = image.imageValue();
  // Centre and half extents: width 100 at x 40 gives halfWidth 50, covering -10 to 90.
  state.rect = SGRect{x.numberValue(), y.numberValue(), width.numberValue() * 0.5f, height.numberValue() * 0.5f};
  state.angle = angle.numberValue();
  state.blendMode = blendingMode.intValue();
  state.horizontalWrapping = horizontalWrapping.intValue();
  state.verticalWrapping = verticalWrapping.intValue();
  state.horizontalAnchor = horizontalAnchor.intValue();
  state.verticalAnchor = verticalAnchor.intValue();
  state.visible = visible.boolValue();
  // Only the local copy is changed; the image port's stored value is untouched.
  drawImage.width = tileWidth.intValue();
  drawImage.height = tileHeight.intValue();
  state.image = drawImage;
  // Only for a textured image: colour (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5).
  state.premultipliedDraw = (drawImage.textureWidth > 0 && drawImage.premultiplied) ? 1 : 0;
  if (state.premultipliedDraw) {
    state.color.r *= state.color.a;
    state.color.g *= state.color.a;
    state.color.b *= state.color.a;
  }
}

SGPort* SGSpriteNode::portForID(SGPortID id) {
  switch (id) {
    case SGPortID::color: return &color;
    case SGPortID::image: return &image;
    case SGPortID::x: return &x;
    case SGPortID::y: return &y;
    case SGPortID::width: return &width;
    case SGPortID::height: return &height;
    case SGPortID::angle: return &angle;
    case SGPortID::blendingMode: return &blendingMode;
    case SGPortID::horizontalWrapping: return &horizontalWrapping;
    case SGPortID::verticalWrapping: return &verticalWrapping;
    case SGPortID::horizontalAnchor: return &horizontalAnchor;
    case SGPortID::verticalAnchor: return &verticalAnchor;
    case SGPortID::tileHeight: return &tileHeight;
    case SGPortID::tileWidth: return &tileWidth;
    case SGPortID::visible: return &visible;
    default: return nullptr;
  }
}
