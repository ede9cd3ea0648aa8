// The render node that puts an image, or a plain coloured rectangle, on the screen. Its computation gathers the
// inputs into a cached draw state that the render managers read when they draw it; a tiled sprite also carries
// the tile geometry the render managers build for it and keep between frames.
#pragma once

#include <cstdint>
#include <vector>

#include "SGColor.h"
#include "SGImage.h"
#include "SGPorts.h"
#include "SGRect.h"

// How the image fills the sprite on one axis.
enum SGWrapMode : int32_t {
  SGWrapStretch = 0,  // stretched over the sprite
  SGWrapCrop = 1,     // shown at its own size, cropped to the sprite by the anchor
  SGWrapTile = 2,     // repeated in tiles of the tile size
};

// Everything the render managers need to draw a sprite, as of its last computation.
struct SGSpriteDrawState {
  // The image input, except that its width and height fields hold the tile width and height exactly as given
  // (0 or negative included: whoever tiles by them guards against that). Its natural size stays
  // getWidth() / getHeight().
  SGImage image;
  // 1 when the image has a texture (texture width above 0) and is premultiplied; the colour is then
  // premultiplied too.
  int32_t premultipliedDraw = 0;
  SGRect rect;  // centre and half extents
  float angle = 0.0f;  // degrees, counter-clockwise
  SGColor color{0.0f, 0.0f, 0.0f, 0.0f};
  int32_t blendMode = 0;  // SGBlendMode number
  int32_t horizontalWrapping = 0;  // SGWrapMode number
  int32_t verticalWrapping = 0;
  int32_t horizontalAnchor = 0;  // SGAnchorMode number
  int32_t verticalAnchor = 0;
  bool visible = false;
};

// What a tiled sprite's geometry was built from: it is built again only when one of these changes.
struct SGSpriteTileKey {
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
  int32_t tileWidth = 0;
  int32_t tileHeight = 0;
  // Only the texture name and the texture rectangle count.
  SGImage image{0, 0, 0, SGTextureRect{0.0f, 0.0f, 1.0f, 1.0f}, 0};
  // Which axes tile or crop and where crops are anchored shape the tiles too, so a change of them rebuilds.
  int32_t horizontalWrapping = 0;
  int32_t verticalWrapping = 0;
  int32_t horizontalAnchor = 0;
  int32_t verticalAnchor = 0;

  // The key of a draw state's geometry.
  static SGSpriteTileKey of(const SGSpriteDrawState& state);
  bool matches(const SGSpriteTileKey& other) const;
};

// Tile geometry, written and read only by the render managers; the node owns it and frees it with itself.
struct SGSpriteTileCache {
  int32_t vertexCount = 0;
  std::vector<float> vertices;  // four floats a vertex: x, y, s, t
  float originX = 0.0f;         // drawing offset
  float originY = 0.0f;
  SGSpriteTileKey key;
};

class SGSpriteNode : public SGRenderNode {
 public:
  SGSpriteNode();

  // Refreshes the draw state when the sprite is dirty; otherwise costs one flag test. The space calls it every
  // frame.
  void compute() override;
  SGPort* portForID(SGPortID id) override;

  const SGSpriteDrawState& drawState() const { return m_drawState; }

  // The ports a moving sprite has set every frame come first, right after the node's own fields, so that a set
  // and the computation after it find them in one stretch of memory.
  SGNumberPort x;
  SGNumberPort y;
  SGNumberPort angle;
  SGNumberPort width;
  SGNumberPort height;
  SGColorPort color;
  SGImagePort image;
  SGIntegerPort blendingMode;
  SGIntegerPort horizontalWrapping;
  SGIntegerPort verticalWrapping;
  SGIntegerPort horizontalAnchor;
  SGIntegerPort verticalAnchor;
  SGIntegerPort tileHeight;
  SGIntegerPort tileWidth;
  SGBooleanPort visible;

  SGSpriteTileCache tileCache;

 protected:
  // A reader pulled one of the sprite's ports while it was dirty: the pull has cleared the flag, so the draw
  // state is refreshed here, or the change would not be drawn until something marked the sprite again.
  void computeWhenPulled() override { refreshDrawState(); }

 private:
  void refreshDrawState();

  SGSpriteDrawState m_drawState;
};
