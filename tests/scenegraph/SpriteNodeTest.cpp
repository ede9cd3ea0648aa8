// The sprite node: the draw state it computes from its ports, when it computes it, and the key of its tile
// geometry.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SGArithmeticNode.h"
#include "SGColorNode.h"
#include "SGSpriteNode.h"
#include "SceneGraphTestSupport.h"

namespace zrtest {
namespace {

// Texture coordinates from 0.25 to 0.75 across and from 0 to 0.5 down.
const SGTextureRect kQuarter{0.25f, 0.0f, 0.75f, 0.5f};

// Only the premultiplied flag varies. The case that replaces 64 with 0 is named as having no
// texture width.
SGImage texturedImage(int32_t premultiplied) { return SGImage(9, 64, 32, kQuarter, premultiplied); }

// Every field of two draw states, the image field by field.
void expectSameState(const SGSpriteDrawState& got, const SGSpriteDrawState& want) {
  EXPECT_EQ(got.image.texture, want.image.texture);
  EXPECT_EQ(got.image.textureWidth, want.image.textureWidth);
  EXPECT_EQ(got.image.textureHeight, want.image.textureHeight);
  EXPECT_EQ(got.image.width, want.image.width);
  EXPECT_EQ(got.image.height, want.image.height);
  EXPECT_EQ(got.image.premultiplied, want.image.premultiplied);
  EXPECT_EQ(got.image.rect.x0, want.image.rect.x0);
  EXPECT_EQ(got.image.rect.y0, want.image.rect.y0);
  EXPECT_EQ(got.image.rect.x1, want.image.rect.x1);
  EXPECT_EQ(got.image.rect.y1, want.image.rect.y1);
  EXPECT_EQ(got.premultipliedDraw, want.premultipliedDraw);
  EXPECT_EQ(got.rect, want.rect);
  EXPECT_EQ(got.angle, want.angle);
  EXPECT_EQ(got.color, want.color);
  EXPECT_EQ(got.blendMode, want.blendMode);
  EXPECT_EQ(got.horizontalWrapping, want.horizontalWrapping);
  EXPECT_EQ(got.verticalWrapping, want.verticalWrapping);
  EXPECT_EQ(got.horizontalAnchor, want.horizontalAnchor);
  EXPECT_EQ(got.verticalAnchor, want.verticalAnchor);
  EXPECT_EQ(got.visible, want.visible);
}

// The draw state of a new sprite with default ports once computed.
SGSpriteDrawState defaultState() {
  SGSpriteDrawState state;
  // White, opaque and visible are the only values a computation with default ports changes. Every
  // other field keeps its value-initialised default.
  state.color = SGColor{1.0f, 1.0f, 1.0f, 1.0f};
  state.visible = true;
  return state;
}

struct DrawStateCase {
  std::string name;
  std::function<void(SGSpriteNode&)> set;          // port values, stored with marking
  std::function<void(SGSpriteDrawState&)> expect;  // changes to defaultState()
};

TEST(SpriteNode, ComputesItsDrawStateFromItsPorts) {
  const SGColor tint{1.0f, 0.5f, 0.5f, 0.5f};
  const std::vector<DrawStateCase> cases = {
      {"defaults", [](SGSpriteNode&) {}, [](SGSpriteDrawState&) {}},
      {"centre and half extents",
       [](SGSpriteNode& s) {
         s.x.setValue(12.5f);
         s.y.setValue(-3.0f);
         s.width.setValue(100.0f);
         s.height.setValue(40.0f);
       },
       [](SGSpriteDrawState& d) { d.rect = SGRect{12.5f, -3.0f, 50.0f, 20.0f}; }},
      {"odd and negative sizes halve exactly",
       [](SGSpriteNode& s) {
         s.width.setValue(7.0f);
         s.height.setValue(-3.0f);
       },
       [](SGSpriteDrawState& d) { d.rect = SGRect{0.0f, 0.0f, 3.5f, -1.5f}; }},
      {"angle", [](SGSpriteNode& s) { s.angle.setValue(-450.0f); }, [](SGSpriteDrawState& d) { d.angle = -450.0f; }},
      {"premultiplied image premultiplies the colour",
       [&](SGSpriteNode& s) {
         s.color.setColorValue(tint);
         s.image.setValue(texturedImage(1), true);
       },
       [](SGSpriteDrawState& d) {
         d.image = texturedImage(1);
         // With both tile ports at their default of 0, the drawn image's width and height are 0,
         // not the image's own size.
         d.image.width = d.image.height = 0;
         d.premultipliedDraw = 1;
         // Premultiplying scales each colour channel by alpha 0.5: 1 gives 0.5 and 0.5 gives 0.25.
         d.color = SGColor{0.5f, 0.25f, 0.25f, 0.5f};
       }},
      {"straight image keeps the colour",
       [&](SGSpriteNode& s) {
         s.color.setColorValue(tint);
         s.image.setValue(texturedImage(0), true);
       },
       [&](SGSpriteDrawState& d) {
         d.image = texturedImage(0);
         d.image.width = d.image.height = 0;
         d.color = tint;
       }},
      {"premultiplied flag without a texture width draws straight",
       [&](SGSpriteNode& s) {
         s.color.setColorValue(tint);
         // The image is copied with its premultiplied flag still set. Because the texture width is
         // 0, the colour is not premultiplied and the draw stays straight.
         s.image.setValue(SGImage(9, 0, 32, kQuarter, 1), true);
       },
       [&](SGSpriteDrawState& d) {
         d.image = SGImage(9, 0, 32, kQuarter, 1);
         d.image.width = d.image.height = 0;
         d.color = tint;
       }},
      {"tile size replaces the image's width and height only",
       [](SGSpriteNode& s) {
         s.image.setValue(texturedImage(0), true);
         s.tileWidth.setValue(16);
         // The tile ports replace only width and height. The texture, texture size, rectangle and
         // flag come from the image unchanged.
         s.tileHeight.setValue(8);
       },
       [](SGSpriteDrawState& d) {
         d.image = texturedImage(0);
         d.image.width = 16;
         d.image.height = 8;
       }},
      {"tile sizes of 0 and below are kept as given",
       [](SGSpriteNode& s) {
         s.image.setValue(texturedImage(0), true);
         // Neither 0 nor -4 is raised to a minimum, even with tiling turned on for both axes.
         s.tileWidth.setValue(0);
         s.tileHeight.setValue(-4);
         s.horizontalWrapping.setValue(SGWrapTile);
         s.verticalWrapping.setValue(SGWrapTile);
       },
       [](SGSpriteDrawState& d) {
         d.image = texturedImage(0);
         d.image.width = 0;
         d.image.height = -4;
         d.horizontalWrapping = d.verticalWrapping = SGWrapTile;
       }},
      {"wrapping, anchors and blend mode pass through",
       [](SGSpriteNode& s) {
         s.blendingMode.setValue(3);
         s.horizontalWrapping.setValue(SGWrapCrop);
         s.verticalWrapping.setValue(SGWrapTile);
         s.horizontalAnchor.setValue(SGAnchorEnd);
         s.verticalAnchor.setValue(SGAnchorCenter);
       },
       [](SGSpriteDrawState& d) {
         d.blendMode = 3;
         d.horizontalWrapping = SGWrapCrop;
         d.verticalWrapping = SGWrapTile;
         d.horizontalAnchor = SGAnchorEnd;
         d.verticalAnchor = SGAnchorCenter;
       }},
      {"invisible sprites still compute",
       [](SGSpriteNode& s) {
         // Being invisible only clears the flag. The rect is still computed, so x 5 reaches the
         // draw state.
         s.visible.setValue(false);
         s.x.setValue(5.0f);
       },
       [](SGSpriteDrawState& d) {
         d.visible = false;
         d.rect.x = 5.0f;
       }},
  };
  for (const DrawStateCase& c : cases) {
    SCOPED_TRACE(c.name);
    SGSpriteNode sprite;
    // The first computation settles the defaults, so the second shows only what the case's port
    // changes do.
    sprite.compute();  // a frame with the defaults, then the changes
    c.set(sprite);
    sprite.compute();
    // Computing clears the dirty flag that the port changes set.
    EXPECT_FALSE(sprite.isDirty());
    SGSpriteDrawState want = defaultState();
    c.expect(want);
    expectSameState(sprite.drawState(), want);
  }
}

TEST(SpriteNode, DrawsNothingBeforeItsFirstComputation) {
  SGSpriteNode sprite;
  EXPECT_TRUE(sprite.isKindOf(SGSpriteNodeClass | SGRenderNodeClass));
  EXPECT_EQ(sprite.layer(), 0);
  // Before any computation the state is entirely value-initialised: transparent and invisible, so
  // nothing is drawn.
  expectSameState(sprite.drawState(), SGSpriteDrawState{});
  EXPECT_EQ(sprite.drawState().color.a, 0.0f);
  EXPECT_FALSE(sprite.drawState().visible);
}

TEST(SpriteNode, AnswersItsFifteenPortIdsWithTheirTypes) {
  SGSpriteNode s;
  struct Expected {
    SGPortID id;
    SGPort* port;
    SGPortValueType type;
  };
  const std::vector<Expected> expected = {
      {SGPortID::color, &s.color, SGPortValueType::COLOR},
      {SGPortID::image, &s.image, SGPortValueType::IMAGE},
      {SGPortID::x, &s.x, SGPortValueType::NUMBER},
      {SGPortID::y, &s.y, SGPortValueType::NUMBER},
      {SGPortID::width, &s.width, SGPortValueType::NUMBER},
      {SGPortID::height, &s.height, SGPortValueType::NUMBER},
      {SGPortID::angle, &s.angle, SGPortValueType::NUMBER},
      {SGPortID::blendingMode, &s.blendingMode, SGPortValueType::INTEGER},
      {SGPortID::horizontalWrapping, &s.horizontalWrapping, SGPortValueType::INTEGER},
      {SGPortID::verticalWrapping, &s.verticalWrapping, SGPortValueType::INTEGER},
      {SGPortID::horizontalAnchor, &s.horizontalAnchor, SGPortValueType::INTEGER},
      {SGPortID::verticalAnchor, &s.verticalAnchor, SGPortValueType::INTEGER},
      {SGPortID::tileWidth, &s.tileWidth, SGPortValueType::INTEGER},
      {SGPortID::tileHeight, &s.tileHeight, SGPortValueType::INTEGER},
      {SGPortID::visible, &s.visible, SGPortValueType::BOOLEAN},
  };
  int answered = 0;
  // Every port id is asked. Ids the sprite does not have return null and are skipped.
  for (int32_t id = 0; id < SGPortIDCount; ++id) {
    SGPort* port = s.portForID(static_cast<SGPortID>(id));
    if (!port) continue;
    ++answered;
    auto it = std::find_if(expected.begin(), expected.end(),
                           [&](const Expected& e) { return e.id == static_cast<SGPortID>(id); });
    // An id answered with a port but missing from the table fails and stops the test.
    ASSERT_NE(it, expected.end()) << "unexpected port id " << id;
    EXPECT_EQ(port, it->port) << "id " << id;
    EXPECT_EQ(port->valueType(), it->type) << "id " << id;
    EXPECT_EQ(port->owner(), &s);
  }
  // Exactly the fifteen listed ids give a port, and none of them is an output.
  EXPECT_EQ(answered, 15);
  EXPECT_TRUE(s.outputPorts().empty());
}

// How a changed x reaches the sprite before its space computes it.
struct PendingChangeCase {
  std::string name;
  std::function<void(SGSpriteNode&)> change;
  float drawnX;  // the draw state's x after the space's computation
};

TEST(SpriteNode, DrawsAChangeOnceMarkedEvenWhenSomethingReadItFirst) {
  // Shared by every case. It is disconnected at the end of each pass, before that pass's sprite is
  // destroyed.
  SGArithmeticNode follower;  // reads the sprite's x through a connection
  const std::vector<PendingChangeCase> cases = {
      {"stored without marking waits", [](SGSpriteNode& s) { s.x.storeValue(7.0f); }, 0.0f},
      {"stored with marking", [](SGSpriteNode& s) { s.x.setValue(7.0f); }, 7.0f},
      {"marked, then read",
       [](SGSpriteNode& s) {
         s.x.setValue(7.0f);
         // Reading the port in between does not clear the mark the sprite needs for its next
         // computation.
         EXPECT_EQ(s.x.numberValue(), 7.0f);
       },
       7.0f},
      {"marked, then pulled through a connected node",
       [&](SGSpriteNode& s) {
         follower.input1.setValue(&s.x);
         s.x.setValue(7.0f);
         // Pulling the value through the follower computes the follower, yet the sprite still
         // draws the change on its next computation.
         EXPECT_EQ(follower.output.numberValue(), 7.0f);
       },
       7.0f},
      {"stored without marking, then marked by another port",
       [](SGSpriteNode& s) {
         s.x.storeValue(7.0f);
         // Any marked port makes the computation read every port, so the x stored earlier without
         // marking is drawn too.
         s.angle.setValue(1.0f);
       },
       7.0f},
  };
  for (const PendingChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SGSpriteNode sprite;
    sprite.compute();
    c.change(sprite);
    sprite.compute();  // the space's frame
    EXPECT_EQ(sprite.drawState().rect.x, c.drawnX);
    // The sprite dies at the end of this pass, so the follower lets go of its port first.
    follower.input1.disconnect();
  }
}

TEST(SpriteNode, FollowsAConnectedColourNode) {
  SGColorNode colour;
  SGSpriteNode sprite;
  sprite.color.setValue(&colour.output);
  sprite.image.setValue(texturedImage(1), true);
  sprite.compute();
  // Default opaque white stays white when premultiplied by an alpha of 1.
  EXPECT_EQ(sprite.drawState().color, (SGColor{1.0f, 1.0f, 1.0f, 1.0f}));
  colour.a.setValue(0.5f);
  // A change upstream marks the sprite through the connection, without any port of its own being
  // set.
  EXPECT_TRUE(sprite.isDirty());
  sprite.compute();
  // Alpha 0.5 premultiplies every channel: 1 times 0.5 gives 0.5.
  EXPECT_EQ(sprite.drawState().color, (SGColor{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST(SpriteTileKey, MatchesOnlyTheSameSizeTileSizeTextureRectangleWrappingAndAnchors) {
  SGSpriteDrawState base;
  base.image = texturedImage(0);
  base.image.width = 16;
  base.image.height = 8;
  base.rect = SGRect{3.0f, 4.0f, 50.0f, 20.0f};
  // Both axes tile in the base. Several cases change a single axis away from this value.
  base.horizontalWrapping = 2;
  base.verticalWrapping = 2;
  // Every case is compared against this one key, built from the unchanged base.
  const SGSpriteTileKey built = SGSpriteTileKey::of(base);
  struct KeyCase {
    std::string name;
    std::function<void(SGSpriteDrawState&)> change;
    bool matches;
  };
  // Position, angle, colour, texture size and premultiplication leave the key alike. Size, tile
  // size, texture, rectangle, wrapping and anchors each make it differ.
  const std::vector<KeyCase> cases = {
      {"same", [](SGSpriteDrawState&) {}, true},
      {"moved", [](SGSpriteDrawState& d) { d.rect = SGRect{99.0f, -1.0f, 50.0f, 20.0f}; }, true},
      {"turned and tinted",
       [](SGSpriteDrawState& d) {
         d.angle = 30.0f;
         d.color.a = 0.25f;
       },
       true},
      {"texture size and premultiplication",
       [](SGSpriteDrawState& d) {
         d.image.textureWidth = 128;
         d.image.premultiplied = 1;
       },
       true},
      {"half width", [](SGSpriteDrawState& d) { d.rect.halfWidth = 51.0f; }, false},
      {"half height", [](SGSpriteDrawState& d) { d.rect.halfHeight = 19.0f; }, false},
      {"tile width", [](SGSpriteDrawState& d) { d.image.width = 0; }, false},
      {"tile height", [](SGSpriteDrawState& d) { d.image.height = 9; }, false},
      {"texture", [](SGSpriteDrawState& d) { d.image.texture = 10; }, false},
      {"rectangle x0", [](SGSpriteDrawState& d) { d.image.rect.x0 = 0.0f; }, false},
      {"rectangle y0", [](SGSpriteDrawState& d) { d.image.rect.y0 = 0.1f; }, false},
      {"rectangle x1", [](SGSpriteDrawState& d) { d.image.rect.x1 = 1.0f; }, false},
      {"rectangle y1", [](SGSpriteDrawState& d) { d.image.rect.y1 = 1.0f; }, false},
      // Tiling one axis instead of both, or anchoring a cropped axis elsewhere, gives other tiles.
      {"horizontal wrapping", [](SGSpriteDrawState& d) { d.horizontalWrapping = 1; }, false},
      {"vertical wrapping", [](SGSpriteDrawState& d) { d.verticalWrapping = 0; }, false},
      {"horizontal anchor", [](SGSpriteDrawState& d) { d.horizontalAnchor = 1; }, false},
      {"vertical anchor", [](SGSpriteDrawState& d) { d.verticalAnchor = 2; }, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    SGSpriteDrawState changed = base;
    c.change(changed);
    EXPECT_EQ(built.matches(SGSpriteTileKey::of(changed)), c.matches);
    // matches is checked in both directions, so a one-sided comparison would show up here.
    EXPECT_EQ(SGSpriteTileKey::of(changed).matches(built), c.matches);
  }
}

TEST(SpriteTileKey, AFreshCacheMatchesNoDrawState) {
  SGSpriteNode sprite;
  EXPECT_EQ(sprite.tileCache.vertexCount, 0);
  EXPECT_TRUE(sprite.tileCache.vertices.empty());
  // A fresh cache key holds texture 0 and the full unit rectangle, and the cache has no vertices.
  const SGTextureRect& rect = sprite.tileCache.key.image.rect;
  EXPECT_EQ((std::vector<float>{rect.x0, rect.y0, rect.x1, rect.y1}), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(sprite.tileCache.key.image.texture, 0u);
  sprite.compute();
  // Even after a computation with defaults, the fresh key matches nothing, so the first draw
  // cannot reuse the empty cache.
  EXPECT_FALSE(sprite.tileCache.key.matches(SGSpriteTileKey::of(sprite.drawState())));
}

// The scripts make sprites through a space, set their ports by name and the scene's frame computes them.
class SpriteScriptTest : public SceneGraphTest {};

TEST_F(SpriteScriptTest, ASpaceMakesSpritesThatItsFrameComputes) {
  // The script renders between changes. y is stored without marking, and pulled's x is read back
  // before the last frame.
  run(R"lua(
    scene, space = newScene()
    sprite = space:createNode(SG.spriteNode)
    sprite.x:setValue(10, true)
    sprite.tileWidth:setValue(4, true)
    sprite.visible:setValue(false, true)
    scene:render()
    sprite.y:setValue(20, false)
    scene:render()
    pulled = space:createNode(SG.spriteNode)
    pulled.x:setValue(30, true)
    readBack = pulled.x:value()
    scene:render()
  )lua");
  auto* sprite = static_cast<SGSpriteNode*>(node("sprite"));
  auto* pulled = static_cast<SGSpriteNode*>(node("pulled"));
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(pulled, nullptr);
  EXPECT_EQ(sprite->drawState().rect.x, 10.0f);
  EXPECT_EQ(sprite->drawState().rect.y, 0.0f);  // stored without notice: waits for a mark
  EXPECT_EQ(sprite->drawState().image.width, 4);
  EXPECT_FALSE(sprite->drawState().visible);
  // Reading the port returns the value just set, before any frame has computed it.
  EXPECT_EQ(number("readBack"), 30.0);
  // The read in between does not stop the next frame from drawing the marked change.
  EXPECT_EQ(pulled->drawState().rect.x, 30.0f);
  // Both sprites count as render nodes of the space.
  EXPECT_EQ(number("space:countRenderNodes()"), 2.0);
  run("scene:delete()");
}

}  // namespace
}  // namespace zrtest
