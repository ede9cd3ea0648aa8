// The string-to-image node over real text rendering in an off-screen context: when it renders, what it offers
// and who is told, and that every texture it made is deleted once it is replaced, dropped or the node is gone.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "SGSpriteNode.h"
#include "SGStringToImageNode.h"
#include "ZREngineAssetManager.h"
#include "ZRScreenInfo.h"

namespace zrtest {
namespace {

// Used only as wrap sizes in the wrap-box test below, where a NaN side is measured as if unwrapped
// and an infinite side is refused.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The arguments of one renderer call, in the order recordedRender receives them, so a test can
// compare each one with what it set on the node's ports.
struct RenderCall {
  std::string text;
  std::string font;
  float fontSize;
  ZRTextAlignment alignment;
  bool wrap;
  float wrapWidth;
  float wrapHeight;
};

// Shared by every test and cleared in SetUp, so its size counts how many times the node rendered
// during the current test.
std::vector<RenderCall> g_calls;

// Real rendering, with every call recorded.
SGImage recordedRender(const std::string& text, const std::string& font, float fontSize, ZRTextAlignment alignment,
                       bool wrap, float wrapWidth, float wrapHeight) {
  // The call is recorded before the real render, so g_calls grows by exactly one for each call,
  // whatever ZRImageFromString returns.
  g_calls.push_back(RenderCall{text, font, fontSize, alignment, wrap, wrapWidth, wrapHeight});
  return ZRImageFromString(text, font, fontSize, alignment, wrap, wrapWidth, wrapHeight);
}

// A text node registered with an asset manager, and a sprite showing its image at its size.
class StringToImageNodeTest : public GLTest {
 protected:
  // The texture count is taken after GL setup and before the manager and node exist, so TearDown's
  // comparison catches any texture either of them still holds.
  void SetUp() override {
    GLTest::SetUp();
    zrplatform::setMainScreen(zrplatform::ZRScreenInfo{});
    g_calls.clear();
    m_texturesBefore = liveTextureCount();
    // The manager only holds images here; makeNode registers each node with it through
    // m_assets.get().
    m_assets = std::make_unique<ZREngineAssetManager>(nullptr);
    makeNode();
  }
  void TearDown() override {
    // The node goes before the manager, so it can unregister while the manager still exists. Any
    // texture still alive after both are gone counts as left behind.
    dropNode();
    m_assets.reset();
    m_assets.reset();
    EXPECT_EQ(liveTextureCount(), m_texturesBefore) << "textures left behind";
  }

  // A node registered with the manager (when there is one), shown by the sprite.
  void makeNode() {
    // m_assets.get() is null once a test has reset the manager, and the node is then built with
    // nothing to register with.
    m_node = std::make_unique<SGStringToImageNode>(m_assets.get(), recordedRender);
    m_sprite.image.setValue(&m_node->image);
    m_sprite.width.setValue(&m_node->width);
    m_sprite.height.setValue(&m_node->height);
    // Without this the sprite would not be dirty, and the first frame() would pull nothing from
    // the new node.
    m_sprite.setDirty(true);  // connecting marks nothing
  }
  void dropNode() {
    // The sprite is disconnected before the node is destroyed, so it never holds a connection to
    // the ports of a node that is gone.
    m_sprite.image.disconnect();
    m_sprite.width.disconnect();
    m_sprite.height.disconnect();
    m_node.reset();
  }
  // What the sprite draws after its space's frame.
  const SGSpriteDrawState& frame() {
    // Computing the sprite pulls image, width and height through its connections. That read, not
    // the text change, is what makes the node render.
    m_sprite.compute();
    return m_sprite.drawState();
  }
  // Renders `text` (read through the sprite's frame) and answers the texture made.
  GLuint rendered(const std::string& text) {
    // Setting the text alone renders nothing; the frame that follows reads the image and triggers
    // the render.
    m_node->text.setStringValue(text);
    GLuint texture = frame().image.texture;
    EXPECT_TRUE(glIsTexture(texture)) << text;
    return texture;
  }
  void expectNoImage(const std::string& why) {
    SCOPED_TRACE(why);
    // A refused or empty input must show as a zero texture name, zero texture width and both size
    // ports at 0.
    SGImage offered = m_node->image.imageValue();
    EXPECT_EQ(offered.texture, 0u);
    EXPECT_EQ(offered.textureWidth, 0);
    EXPECT_EQ(m_node->width.numberValue(), 0.0f);
    EXPECT_EQ(m_node->height.numberValue(), 0.0f);
  }

  int m_texturesBefore = 0;
  std::unique_ptr<ZREngineAssetManager> m_assets;
  std::unique_ptr<SGStringToImageNode> m_node;
  SGSpriteNode m_sprite;
};

// Rendering is lazy and cached per input. Each change of text gives at most one render, and only
// when something reads an output.
TEST_F(StringToImageNodeTest, RendersOncePerChangeOfItsTextWhenRead) {
  m_node->text.setStringValue("Score: 0");
  // Setting the text renders nothing: the first render comes only when frame() reads through the
  // sprite.
  EXPECT_TRUE(g_calls.empty()) << "rendered before anything read it";
  const SGSpriteDrawState& drawn = frame();
  ASSERT_EQ(g_calls.size(), 1u);
  GLuint first = drawn.image.texture;
  EXPECT_TRUE(glIsTexture(first));
  SGImage offered = m_node->image.imageValue();
  EXPECT_GT(offered.getWidth(), 0);
  EXPECT_GT(offered.getHeight(), 0);
  // The size ports are the image's pixel size, and the sprite's rect uses half of it. For example,
  // an image 80 wide gives a halfWidth of 40.
  EXPECT_EQ(m_node->width.numberValue(), static_cast<float>(offered.getWidth()));
  EXPECT_EQ(m_node->height.numberValue(), static_cast<float>(offered.getHeight()));
  EXPECT_EQ(drawn.rect.halfWidth, offered.getWidth() * 0.5f);
  EXPECT_EQ(drawn.rect.halfHeight, offered.getHeight() * 0.5f);

  // Setting the same text again, then reading both through the sprite and directly, must not call
  // the renderer.
  m_node->text.setStringValue("Score: 0");
  frame();
  m_node->image.imageValue();
  EXPECT_EQ(g_calls.size(), 1u) << "the same text rendered again";

  m_node->text.setStringValue("Score: 1000000");
  // A text change marks the connected sprite dirty at once, before anything reads.
  EXPECT_TRUE(m_sprite.isDirty());
  frame();
  m_node->width.numberValue();
  EXPECT_EQ(g_calls.size(), 2u);
  EXPECT_FALSE(glIsTexture(first)) << "the old texture outlived its replacement";
  EXPECT_TRUE(glIsTexture(drawn.image.texture));
  // drawn refers to the sprite's live draw state, so it shows the new frame, while offered is a
  // copy from the first render and keeps the narrower width.
  EXPECT_GT(drawn.rect.halfWidth, offered.getWidth() * 0.5f) << "the sprite did not follow the wider text";
}

// Only the two reads render. The first uses every default; the second uses all seven inputs, which
// were set together between the reads.
TEST_F(StringToImageNodeTest, HandsEveryInputToTheRenderer) {
  m_node->text.setStringValue("defaults");
  m_node->image.imageValue();
  m_node->text.setStringValue("set");
  m_node->font.setStringValue("DejaVu Serif");
  m_node->fontSize.setValue(20.0f);
  m_node->alignment.setValue(ZRTextAlignmentRight);
  m_node->wrap.setValue(true);
  m_node->wrapWidth.setValue(64.0f);
  m_node->wrapHeight.setValue(32.0f);
  m_node->image.imageValue();
  ASSERT_EQ(g_calls.size(), 2u);
  struct Expected {
    std::string text, font;
    float fontSize;
    ZRTextAlignment alignment;
    bool wrap;
    float wrapWidth, wrapHeight;
  };
  // The node's defaults as the renderer sees them: LucidaGrande at 12, centred, unwrapped, with a
  // 100 by 100 wrap box.
  const Expected expected[] = {{"defaults", "LucidaGrande", 12.0f, ZRTextAlignmentCenter, false, 100.0f, 100.0f},
                               {"set", "DejaVu Serif", 20.0f, ZRTextAlignmentRight, true, 64.0f, 32.0f}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].text);
    const RenderCall& call = g_calls[i];
    EXPECT_EQ(call.text, expected[i].text);
    EXPECT_EQ(call.font, expected[i].font);
    EXPECT_EQ(call.fontSize, expected[i].fontSize);
    EXPECT_EQ(call.alignment, expected[i].alignment);
    EXPECT_EQ(call.wrap, expected[i].wrap);
    EXPECT_EQ(call.wrapWidth, expected[i].wrapWidth);
    EXPECT_EQ(call.wrapHeight, expected[i].wrapHeight);
  }
  // With wrap on, the height port is the wrap box's 32 and not the text's own height.
  EXPECT_EQ(m_node->height.numberValue(), 32.0f);  // the wrapping box
}

TEST_F(StringToImageNodeTest, SizePortsFollowTheFontSize) {
  rendered("Aa");
  float smallWidth = m_node->width.numberValue(), smallHeight = m_node->height.numberValue();
  // Tripling the default size of 12 must widen and heighten the image, and the sprite's rect
  // follows the new height.
  m_node->fontSize.setValue(36.0f);
  const SGSpriteDrawState& drawn = frame();
  EXPECT_GT(m_node->width.numberValue(), smallWidth);
  EXPECT_GT(m_node->height.numberValue(), smallHeight);
  EXPECT_EQ(drawn.rect.halfHeight, m_node->height.numberValue() * 0.5f);
}

TEST_F(StringToImageNodeTest, NoTextOrNoFontOffersNoImageAndDeletesTheOldOne) {
  struct Case {
    std::string name;
    std::function<void(SGStringToImageNode&)> change;
  };
  const Case cases[] = {
      {"cleared text", [](SGStringToImageNode& n) { n.text.setStringValue(""); }},
      {"empty font name", [](SGStringToImageNode& n) { n.font.setStringValue(""); }},
      {"font size 0", [](SGStringToImageNode& n) { n.fontSize.setValue(0.0f); }},
      {"negative font size", [](SGStringToImageNode& n) { n.fontSize.setValue(-3.0f); }},
  };
  // Each case first restores the font and size and renders "Hello", so every case starts from a
  // live texture that its change must then delete.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_node->font.setStringValue("LucidaGrande");
    m_node->fontSize.setValue(12.0f);
    GLuint old = rendered("Hello");
    c.change(*m_node);
    const SGSpriteDrawState& drawn = frame();
    EXPECT_EQ(drawn.image.texture, 0u);
    EXPECT_EQ(drawn.rect.halfWidth, 0.0f);
    EXPECT_EQ(drawn.rect.halfHeight, 0.0f);
    // The texture made for "Hello" is deleted as soon as the unusable input is read, not only when
    // a later render replaces it.
    EXPECT_FALSE(glIsTexture(old));
    expectNoImage(c.name);
  }
  // Empty text is refused before recordedRender is ever reached, so reading the image again adds
  // no call.
  size_t calls = g_calls.size();
  m_node->text.setStringValue("");
  m_node->image.imageValue();
  EXPECT_EQ(g_calls.size(), calls) << "empty text went to the renderer";
}

TEST_F(StringToImageNodeTest, AFullImageReloadDeletesTheTextureAndRendersAgainWhenRead) {
  GLuint old = rendered("Reload me");
  // Reloading deletes the texture at once and marks both the node and the sprite dirty, but
  // renders nothing until the next read.
  m_assets->reloadAllImages();
  EXPECT_FALSE(glIsTexture(old)) << "the dropped texture leaked";
  EXPECT_TRUE(m_sprite.isDirty());
  EXPECT_TRUE(m_node->isDirty());
  EXPECT_EQ(g_calls.size(), 1u);
  const SGSpriteDrawState& drawn = frame();
  EXPECT_EQ(g_calls.size(), 2u);
  EXPECT_TRUE(glIsTexture(drawn.image.texture));
  EXPECT_GT(drawn.rect.halfWidth, 0.0f);
}

// compute() on the node renders again even though no input changed. The sprite holds the old
// texture and must be marked dirty.
TEST_F(StringToImageNodeTest, RenderingOnRequestTellsReadersThatHoldTheOldTexture) {
  GLuint old = rendered("Again");
  EXPECT_FALSE(m_sprite.isDirty());
  m_node->compute();  // the scripts' "compute": nothing changed, yet a new texture replaces the old
  EXPECT_EQ(g_calls.size(), 2u);
  EXPECT_FALSE(glIsTexture(old));
  EXPECT_TRUE(m_sprite.isDirty());
  const SGSpriteDrawState& drawn = frame();
  // After the frame, the sprite draws exactly the texture the node now offers.
  EXPECT_EQ(drawn.image.texture, m_node->image.imageValue().texture);
  EXPECT_TRUE(glIsTexture(drawn.image.texture));
}

// With wrap on, a negative or NaN side falls back to the unwrapped size measured first. A box with
// a side of 1e9 or more, or an infinite side, is refused, leaving no image.
TEST_F(StringToImageNodeTest, UnusableWrapBoxesMeasureTheTextOrAreRefused) {
  GLuint measured = rendered("Wrap");
  float measuredWidth = m_node->width.numberValue(), measuredHeight = m_node->height.numberValue();
  ASSERT_GT(measuredWidth, 0.0f);
  struct Case {
    float width, height;
    bool refused;  // else measured as if not wrapped
  };
  const Case cases[] = {
      {-50.0f, 20.0f, false}, {40.0f, -1.0f, false}, {kNaN, 40.0f, false}, {40.0f, kNaN, false},
      {1e9f, 1e9f, true},     {1e9f, 20.0f, true},   {20.0f, kInfinity, true}, {3e38f, 3e38f, true},
  };
  m_node->wrap.setValue(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    m_node->wrapWidth.setValue(c.width);
    m_node->wrapHeight.setValue(c.height);
    const SGSpriteDrawState& drawn = frame();
    if (c.refused) {
      expectNoImage("refused");
      EXPECT_EQ(drawn.image.texture, 0u);
      continue;
    }
    EXPECT_EQ(m_node->width.numberValue(), measuredWidth);
    EXPECT_EQ(m_node->height.numberValue(), measuredHeight);
    EXPECT_TRUE(glIsTexture(drawn.image.texture));
  }
  // By the end, the texture from the first, unwrapped render has been replaced and deleted.
  EXPECT_FALSE(glIsTexture(measured));
}

TEST_F(StringToImageNodeTest, LeavesNoTextureAndNoRegistrationBehindWhicheverGoesFirst) {
  GLuint texture = rendered("Bye");
  // When the node goes first, its texture is deleted and it unregisters, so the reload below finds
  // nothing of it.
  dropNode();
  EXPECT_FALSE(glIsTexture(texture));
  m_assets->reloadAllImages();  // must not reach the node that is gone

  // A manager deleted first leaves the node nothing to unregister from.
  makeNode();
  texture = rendered("Bye again");
  // The manager goes first this time; the node must still delete its texture when it is dropped.
  m_assets.reset();
  dropNode();
  EXPECT_FALSE(glIsTexture(texture));
}

}  // namespace
}  // namespace zrtest
