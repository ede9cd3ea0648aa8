/*
 * Defines the golden scenes and the functions that render them and compare the results with the
 * stored PNGs. goldenScenes pairs each name with a builder function. buildScene makes a new
 * SGScene with one orthographic space 64 units square and lets that builder fill it with nodes,
 * using textures from a SceneTextures made in the same context. renderFrame sets up the GL state,
 * clears, renders one or more frames and reads the pixels back. compareWithGolden checks the
 * frame's byte count and hands it to the PNG comparison. pixelAt, near and describe pick out,
 * compare and print single pixels.
 */
#include "GoldenScenes.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "GoldenPNG.h"
#include "SGClearNode.h"
#include "SGOrtho2DSpace.h"
#include "SGParticleSystemNode.h"
#include "SGReplicatorNode.h"
#include "SGScene.h"
#include "SGSpriteNode.h"
#include "SGTextureUpload.h"
#include "SGWrapNode.h"
#include "ZRGLContext.h"
#include "ZRRandom.h"
#include "ZRTextImage.h"

#ifndef ZR_GOLDEN_DIR
#error "ZR_GOLDEN_DIR names the folder of the golden PNGs"
#endif

namespace golden {

namespace {

// Four bytes per texel in RGBA order, matching the GL_RGBA and GL_UNSIGNED_BYTE upload, so a
// vector of these can be passed straight to the upload as texel data.
struct Rgba {
  uint8_t r, g, b, a;
};

SGImage makeTexture(int width, int height, const std::vector<Rgba>& texels, bool premultiplied) {
  // The two filter calls that follow act on whatever texture is bound to GL_TEXTURE_2D, so they
  // need the upload to leave `name` bound.
  const GLuint name = SGUploadTexture(GL_RGBA, GL_UNSIGNED_BYTE, width, height, texels.data());
  // Nearest texels, so that each pixel of a frame shows one texel whole.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Unbinding afterwards leaves no texture bound once the helper returns.
  glBindTexture(GL_TEXTURE_2D, 0);
  SGImage image(name, width, height, SGTextureRect{0.0f, 0.0f, 1.0f, 1.0f}, premultiplied ? 1 : 0);
  image.updateSize();
  return image;
}

// Row 0 is pushed first; each channel is set to step × 32 + 16, so red runs 16, 48, … 240 across
// columns and green does the same across rows, and no texel is 0 or 255 in either channel.
std::vector<Rgba> rampTexels() {
  std::vector<Rgba> texels;
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column)
      texels.push_back(Rgba{static_cast<uint8_t>(column * 32 + 16), static_cast<uint8_t>(row * 32 + 16), 0, 255});
  return texels;
}

// A sprite's inputs; anything left out keeps the port's default.
struct SpriteSpec {
  // Position and size have no default and must be given; the colour defaults to opaque white so an
  // image is drawn untinted.
  float x, y, width, height;
  SGColor color{1.0f, 1.0f, 1.0f, 1.0f};
  const SGImage* image = nullptr;
  float angle = 0.0f;
  int blendingMode = 0;
  int horizontalWrapping = 0;
  int verticalWrapping = 0;
  int horizontalAnchor = 0;
  int verticalAnchor = 0;
  int tileWidth = 0;
  int tileHeight = 0;
  bool visible = true;
  int layer = 0;
};

// Every port except the image is set from the spec even when it holds its default, so a sprite's
// inputs are exactly those of its spec; the image is set only when the spec gives one.
SGSpriteNode& addSprite(SGSpace& space, const SpriteSpec& spec) {
  auto* sprite = static_cast<SGSpriteNode*>(space.createNode(SGSpriteNodeClass));
  sprite->x.setValue(spec.x);
  sprite->y.setValue(spec.y);
  sprite->width.setValue(spec.width);
  sprite->height.setValue(spec.height);
  sprite->color.setColorValue(spec.color);
  if (spec.image) sprite->image.setValue(*spec.image, true);
  sprite->angle.setValue(spec.angle);
  sprite->blendingMode.setValue(spec.blendingMode);
  sprite->horizontalWrapping.setValue(spec.horizontalWrapping);
  sprite->verticalWrapping.setValue(spec.verticalWrapping);
  sprite->horizontalAnchor.setValue(spec.horizontalAnchor);
  sprite->verticalAnchor.setValue(spec.verticalAnchor);
  sprite->tileWidth.setValue(spec.tileWidth);
  sprite->tileHeight.setValue(spec.tileHeight);
  sprite->visible.setValue(spec.visible);
  sprite->setLayer(spec.layer);
  return *sprite;
}

void addClear(SGSpace& space, const SGColor& color) {
  // The clear node paints its colour over the whole space; each scene adds it before its sprites.
  static_cast<SGClearNode*>(space.createNode(SGClearNodeClass))->color.setColorValue(color);
}

const SGColor kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const SGColor kGrey{0.5f, 0.5f, 0.5f, 1.0f};

// Only a clear, so every pixel should be about (51, 102, 153, 255), the colour × 255.
void clearScene(SGSpace& frame, const SceneTextures&) { addClear(frame, SGColor{0.2f, 0.4f, 0.6f, 1.0f}); }

// A black sprite first: it must come out black on the white clear.
void solidSprites(SGSpace& frame, const SceneTextures&) {
  addClear(frame, kWhite);
  // Centres 16 and 48 with size 20 place the quadrants over pixels 6 to 26 and 38 to 58, which
  // leaves white borders between them. The half-alpha green and zero-alpha blue sprites test how
  // alpha blends onto white, and the hidden red square at the centre must not appear.
  addSprite(frame, {.x = 16, .y = 48, .width = 20, .height = 20, .color = {0, 0, 0, 1}});
  addSprite(frame, {.x = 48, .y = 48, .width = 20, .height = 20, .color = {1, 0, 0, 1}});
  addSprite(frame, {.x = 16, .y = 16, .width = 20, .height = 20, .color = {0, 1, 0, 0.5f}});
  addSprite(frame, {.x = 48, .y = 16, .width = 20, .height = 20, .color = {0, 0, 1, 0}});
  addSprite(frame, {.x = 32, .y = 32, .width = 8, .height = 8, .color = {1, 0, 0, 1}, .visible = false});
}

void texturedSprite(SGSpace& frame, const SceneTextures& textures) {
  addSprite(frame, {.x = 16, .y = 32, .width = 24, .height = 24, .image = &textures.quad});
  // The copy keeps the quad's texture but has its rect flipped, so the right sprite should show
  // the left one mirrored left to right.
  SGImage mirrored = textures.quad;
  mirrored.rect.flipHorizontally();
  addSprite(frame, {.x = 48, .y = 32, .width = 24, .height = 24, .image = &mirrored});
}

void tintedSprite(SGSpace& frame, const SceneTextures& textures) {
  addClear(frame, kGrey);
  // The tint (1, 0.5, 0.5) halves green and blue; the lower two sprites draw the premultiplied
  // texture plain and at half alpha.
  addSprite(frame, {.x = 16, .y = 48, .width = 24, .height = 24, .color = {1, 0.5f, 0.5f, 1}, .image = &textures.quad});
  addSprite(frame, {.x = 48, .y = 48, .width = 24, .height = 24, .color = {1, 1, 1, 0.5f}, .image = &textures.quad});
  addSprite(frame, {.x = 16, .y = 16, .width = 24, .height = 24, .image = &textures.premultiplied});
  addSprite(frame,
            {.x = 48, .y = 16, .width = 24, .height = 24, .color = {1, 1, 1, 0.5f}, .image = &textures.premultiplied});
}

// One column per mode (0 to 4, then 99, which blends as 0): translucent below, opaque above.
void blendModes(SGSpace& frame, const SceneTextures&) {
  addClear(frame, kGrey);
  const int modes[] = {0, 1, 2, 3, 4, 99};
  for (int i = 0; i < 6; ++i) {
    // The columns are centred at x = 6, 16, … 56 with width 8, so each covers x − 4 to x + 4 with
    // 2 grey pixels between columns. The translucent row spans y 4 to 36 and the opaque row spans
    // y 44 to 60.
    const float x = 6.0f + 10.0f * static_cast<float>(i);
    addSprite(frame, {.x = x, .y = 20, .width = 8, .height = 32, .color = {0.8f, 0.4f, 0.2f, 0.75f},
                      .blendingMode = modes[i]});
    addSprite(frame, {.x = x, .y = 52, .width = 8, .height = 16, .color = {0.8f, 0.4f, 0.2f, 1.0f},
                      .blendingMode = modes[i]});
  }
}

void rotation(SGSpace& frame, const SceneTextures& textures) {
  // A yellow bar turned 30 degrees, and the quad turned 90 degrees so its corner colours move
  // round by one place.
  addSprite(frame, {.x = 20, .y = 44, .width = 24, .height = 8, .color = {1, 1, 0, 1}, .angle = 30});
  addSprite(frame, {.x = 44, .y = 20, .width = 20, .height = 20, .image = &textures.quad, .angle = 90});
}

// Crops by wrap mode 1: stretched; cropped vertically about the centre; larger than the image on both axes;
// cropped horizontally to the end.
void cropModes(SGSpace& frame, const SceneTextures& textures) {
  const SGImage* ramp = &textures.ramp;
  // Without wrapping, the 8 × 8 ramp is stretched over 16 × 16, two pixels per texel.
  addSprite(frame, {.x = 12, .y = 52, .width = 16, .height = 16, .image = ramp});
  addSprite(frame, {.x = 44, .y = 52, .width = 16, .height = 4, .image = ramp, .verticalWrapping = 1,
                    .verticalAnchor = 1});
  addSprite(frame, {.x = 12, .y = 20, .width = 24, .height = 24, .image = ramp, .horizontalWrapping = 1,
                    .verticalWrapping = 1});
  addSprite(frame, {.x = 44, .y = 20, .width = 4, .height = 16, .image = ramp, .horizontalWrapping = 1,
                    .horizontalAnchor = 2});
}

// Tiles of 8 × 8: both axes with partial last tiles; horizontal only; vertical with a horizontal crop; and tile
// sizes of 0, which draw nothing.
void tiling(SGSpace& frame, const SceneTextures& textures) {
  const SGImage* ramp = &textures.ramp;
  // At 20 pixels wide with 8-pixel tiles, each axis has two whole tiles and a last tile 4 pixels
  // long.
  addSprite(frame, {.x = 16, .y = 48, .width = 20, .height = 20, .image = ramp, .horizontalWrapping = 2,
                    .verticalWrapping = 2, .tileWidth = 8, .tileHeight = 8});
  addSprite(frame, {.x = 48, .y = 48, .width = 20, .height = 10, .image = ramp, .horizontalWrapping = 2,
                    .tileWidth = 8, .tileHeight = 8});
  addSprite(frame, {.x = 16, .y = 16, .width = 6, .height = 20, .image = ramp, .horizontalWrapping = 1,
                    .verticalWrapping = 2, .horizontalAnchor = 1, .tileWidth = 8, .tileHeight = 8});
  // tileWidth and tileHeight are left at 0 here, which the header comment says draws nothing.
  addSprite(frame, {.x = 48, .y = 16, .width = 16, .height = 16, .image = ramp, .horizontalWrapping = 2,
                    .verticalWrapping = 2});
}

// The frame turned a quarter turn counter-clockwise about its centre.
void orthoRotation(SGSpace& frame, const SceneTextures& textures) {
  // The cast holds because buildScene always passes an SGOrtho2DSpace as `frame`.
  static_cast<SGOrtho2DSpace&>(frame).modelRotation.setValue(90.0f);
  addSprite(frame, {.x = 16, .y = 48, .width = 16, .height = 8, .color = {1, 0, 0, 1}});
  addSprite(frame, {.x = 48, .y = 16, .width = 16, .height = 16, .image = &textures.quad});
}

// Plain spaces inside the frame, two deep, sorted by layer: the sprite made first has the higher layer and so
// ends on top, in the frame and in the nested spaces alike.
void nestedSpaces(SGSpace& frame, const SceneTextures&) {
  addSprite(frame, {.x = 20, .y = 44, .width = 16, .height = 16, .color = {1, 0, 0, 1}, .layer = 1});
  addSprite(frame, {.x = 28, .y = 44, .width = 16, .height = 16, .color = {0, 1, 0, 1}});
  // The inner spaces are nodes of `frame`, and the innermost one is a node of `inner`, which gives
  // the two levels of nesting.
  auto* inner = static_cast<SGSpace*>(frame.createNode(SGSpaceClass));
  addSprite(*inner, {.x = 44, .y = 20, .width = 16, .height = 16, .color = {0, 0, 1, 1}, .layer = 1});
  auto* innermost = static_cast<SGSpace*>(inner->createNode(SGSpaceClass));
  addSprite(*innermost, {.x = 52, .y = 20, .width = 16, .height = 16, .color = {1, 1, 0, 1}});
  // Sorting happens once all nodes exist, so the layer-1 sprites are put in their final order
  // before drawing.
  frame.sortRenderNodes();
}

// The caller must pass the node class that matches `Space`, because the cast is not checked.
template <class Space>
Space& addSpace(SGSpace& parent, SGNodeClass nodeClass) {
  return *static_cast<Space*>(parent.createNode(nodeClass));
}

// Three copies a step of 10 upwards; two copies a step of 12 to the right; and no copies at all.
void replicators(SGSpace& frame, const SceneTextures&) {
  auto& upwards = addSpace<SGReplicatorNode>(frame, SGReplicatorNodeClass);
  // A step of 10 at angle 90 places the copies straight upwards from the sprite at y 12.
  upwards.copies.setValue(3);
  upwards.spacing.setValue(10.0f);
  upwards.angle.setValue(90.0f);
  addSprite(upwards, {.x = 12, .y = 12, .width = 8, .height = 8});
  auto& rightwards = addSpace<SGReplicatorNode>(frame, SGReplicatorNodeClass);
  rightwards.copies.setValue(2);
  rightwards.spacing.setValue(12.0f);
  addSprite(rightwards, {.x = 40, .y = 12, .width = 8, .height = 8, .color = {0, 1, 0, 1}});
  auto& none = addSpace<SGReplicatorNode>(frame, SGReplicatorNodeClass);
  // With zero copies the red sprite must not appear.
  none.copies.setValue(0);
  addSprite(none, {.x = 40, .y = 40, .width = 8, .height = 8, .color = {1, 0, 0, 1}});
}

// A frame-wide wrap on x only, placed right of centre, so its copy goes a width to the left; and one on both
// axes, placed near the origin, whose copies go a width right, a height up, and both.
void wraps(SGSpace& frame, const SceneTextures&) {
  auto& horizontal = addSpace<SGWrapNode>(frame, SGWrapNodeClass);
  horizontal.x.setValue(40.0f);
  // The wrap size equals the frame, so a copy is displaced by exactly one frame width or height.
  horizontal.wrapWidth.setValue(static_cast<float>(kFrameSize));
  horizontal.wrapHeight.setValue(static_cast<float>(kFrameSize));
  horizontal.wrapX.setValue(true);
  addSprite(horizontal, {.x = 60, .y = 40, .width = 16, .height = 8});
  auto& both = addSpace<SGWrapNode>(frame, SGWrapNodeClass);
  both.x.setValue(10.0f);
  both.y.setValue(10.0f);
  both.wrapWidth.setValue(static_cast<float>(kFrameSize));
  both.wrapHeight.setValue(static_cast<float>(kFrameSize));
  both.wrapX.setValue(true);
  both.wrapY.setValue(true);
  addSprite(both, {.x = 4, .y = 4, .width = 16, .height = 16, .color = {1, 0, 0, 1}});
}

struct EmitterSpec {
  // Only these inputs change between emitters; addEmitter fixes the rest.
  int count;
  float x, y;
  float direction, speed;
  float gravityY = 0.0f;
  float angularVelocity = 0.0f;
  const SGImage* image = nullptr;
};

SGParticleSystemNode& addEmitter(SGSpace& space, const EmitterSpec& spec) {
  auto* emitter = static_cast<SGParticleSystemNode*>(space.createNode(SGParticleSystemNodeClass));
  emitter->numParticles.setValue(spec.count);
  emitter->x.setValue(spec.x);
  emitter->y.setValue(spec.y);
  emitter->direction.setValue(spec.direction);
  emitter->speed.setValue(spec.speed);
  emitter->gravityY.setValue(spec.gravityY);
  emitter->angularVelocity.setValue(spec.angularVelocity);
  if (spec.image) emitter->image.setValue(*spec.image, true);
  // Each particle lives 2 time units, grows from 4 to 8, and goes from opaque yellow to
  // half-transparent (0, 0.5, 1) over those same 2 units.
  emitter->lifetime.setValue(2.0f);
  emitter->lifestart.setValue(2.0f);
  emitter->size.setValue(4.0f);
  emitter->sizeTarget.setValue(8.0f);
  emitter->sizeTransitionTime.setValue(2.0f);
  emitter->color.setColorValue(SGColor{1.0f, 1.0f, 0.0f, 1.0f});
  emitter->colorTarget.setColorValue(SGColor{0.0f, 0.5f, 1.0f, 0.5f});
  emitter->colorTransitionTime.setValue(2.0f);
  emitter->spawnParticles.setValue(true);
  return *emitter;
}

// Takes the particles through the frames before `time`, a quarter second apart (first births between 0 and 2,
// rebirths when a life ends), so the frame drawn at `time` shows them at many ages.
void warmUp(SGParticleSystemNode& emitter, float time) {
  // compute runs before any particle is advanced. For time 3, t takes the values 0.25 to 2.75,
  // which is 11 steps; 0.25 adds up exactly in binary floating point, so t never lands on 3 by
  // rounding error. `quad` is scratch output that is thrown away.
  emitter.compute();
  SGParticleQuad quad{};
  for (float t = 0.25f; t < time; t += 0.25f)
    for (int i = 0; i < emitter.particleCount(); ++i) emitter.advanceParticle(emitter.particles()[i], t, true, false, quad);
  // Setting `time` last means the frame that gets drawn shows the particles at the age the loop
  // stopped at.
  emitter.time.setValue(time);
}

// Two emitters at time 3: plain squares drifting right, and textured ones thrown up under gravity, turning. Birth
// times and life spans come from a fixed seed.
void particles(SGSpace& frame, const SceneTextures& textures) {
  // The generator is static, so it stays alive after the call while the engine keeps a pointer to
  // it; reseeding on every build gives each build the same births.
  static ZRRandom seeded(1);
  seeded.seed(20261214);
  zrSetEngineRandom(&seeded);
  warmUp(addEmitter(frame, {.count = 24, .x = 6, .y = 48, .direction = 0, .speed = 18}), 3.0f);
  warmUp(addEmitter(frame, {.count = 24, .x = 8, .y = 8, .direction = 45, .speed = 30, .gravityY = -20,
                            .angularVelocity = 45, .image = &textures.quad}),
         3.0f);
}

// Text at its own size, tinted, over a coloured clear; and the same text turned and stretched.
void text(SGSpace& frame, const SceneTextures& textures) {
  addClear(frame, SGColor{0.1f, 0.2f, 0.5f, 1.0f});
  // The sprite is sized to the text image itself, so the upper copy shows it one texel per pixel.
  const auto width = static_cast<float>(textures.text.getWidth());
  const auto height = static_cast<float>(textures.text.getHeight());
  addSprite(frame, {.x = 32, .y = 46, .width = width, .height = height, .color = {1, 0.8f, 0, 1},
                    .image = &textures.text});
  addSprite(frame, {.x = 32, .y = 16, .width = width * 1.25f, .height = height, .image = &textures.text,
                    .angle = 15});
}

}  // namespace

// Texels go in row 0 first, and row 0 is the bottom row, so blue and white form the bottom row and
// red and green the top row, as the header describes. 128/255 ≈ 0.5 and 64/255 ≈ 0.25 give the
// premultiplied texel.
SceneTextures::SceneTextures()
    : quad(makeTexture(2, 2, {{0, 0, 255, 255}, {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}}, false)),
      ramp(makeTexture(8, 8, rampTexels(), false)),
      premultiplied(makeTexture(2, 2, std::vector<Rgba>(4, Rgba{128, 64, 0, 128}), true)),
      text(ZRImageFromString("Zr", "DejaVu Sans", 16.0f, ZRTextAlignmentCenter, true, 40.0f, 24.0f)) {}

SceneTextures::~SceneTextures() {
  // All four textures are freed through the same call, text image included.
  for (SGImage* image : {&quad, &ramp, &premultiplied, &text}) image->freeImage();
}

const std::vector<GoldenScene>& goldenScenes() {
  // Built once, on the first call; the order of the list is the order of the scenes.
  static const std::vector<GoldenScene> scenes = {
      {"clear", clearScene},
      {"solid_sprites", solidSprites},
      {"textured_sprite", texturedSprite},
      {"tinted_sprite", tintedSprite},
      {"blend_modes", blendModes},
      {"rotation", rotation},
      {"crop_modes", cropModes},
      {"tiling", tiling},
      {"ortho_rotation", orthoRotation},
      {"nested_spaces", nestedSpaces},
      {"replicators", replicators},
      {"wraps", wraps},
      {"particles", particles},
      {"text", text},
  };
  return scenes;
}

const GoldenScene& goldenScene(std::string_view name) {
  for (const GoldenScene& scene : goldenScenes())
    if (name == scene.name) return scene;
  // ADD_FAILURE marks the test failed without stopping it, and the first scene is returned so the
  // caller still receives a valid reference.
  ADD_FAILURE() << "no golden scene named " << name;
  return goldenScenes().front();
}

ScenePtr buildScene(const GoldenScene& scene, const SceneTextures& textures) {
  ScenePtr built(new SGScene(nullptr, nullptr));
  auto* frame = static_cast<SGOrtho2DSpace*>(built->createSpace(SGOrtho2DSpaceClass));
  // The frame space is kFrameSize units square, so one unit is one pixel, and near -1 and far 1
  // hold flat sprites at depth 0.
  frame->width.setValue(static_cast<float>(kFrameSize));
  frame->height.setValue(static_cast<float>(kFrameSize));
  frame->near.setValue(-1.0f);
  frame->far.setValue(1.0f);
  scene.build(*frame, textures);
  return built;
}

std::vector<uint8_t> renderFrame(SGScene& scene, zrplatform::ZRGLContext& context, int frames) {
  // The context is made current first, because every GL call after this acts on the current
  // context.
  context.makeCurrent();
  glViewport(0, 0, context.width(), context.height());
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The clear to opaque black happens once, before the loop, so extra frames draw over the
  // previous ones unless the scene has its own clear node.
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  for (int i = 0; i < frames; ++i) scene.render();
  return context.readPixels();
}

std::string goldenPath(std::string_view sceneName, std::string_view renderer) {
  // For example, "clear" with "es2" gives ZR_GOLDEN_DIR/clear_es2.png.
  return std::string(ZR_GOLDEN_DIR) + "/" + std::string(sceneName) + "_" + std::string(renderer) + ".png";
}

Pixel pixelAt(const std::vector<uint8_t>& frame, int x, int y) {
  // Rows are 64 pixels of 4 bytes each, starting from the bottom: (1, 2) starts at byte (2 × 64 +
  // 1) × 4 = 516.
  const size_t at = (static_cast<size_t>(y) * kFrameSize + x) * 4;
  return Pixel{frame[at], frame[at + 1], frame[at + 2], frame[at + 3]};
}

bool near(const Pixel& a, const Pixel& b) {
  // The channels are ints, so the differences may be negative without wrapping; with a tolerance
  // of 3, 100 against 103 passes but 100 against 104 fails.
  return std::abs(a.r - b.r) <= kChannelTolerance && std::abs(a.g - b.g) <= kChannelTolerance &&
         std::abs(a.b - b.b) <= kChannelTolerance && std::abs(a.a - b.a) <= kChannelTolerance;
}

std::string describe(const Pixel& p) {
  std::ostringstream text;
  // The fields are int, so the stream prints numbers rather than characters.
  text << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
  return text.str();
}

std::string compareWithGolden(const std::vector<uint8_t>& frame, const std::string& path) {
  // A frame must be exactly 64 × 64 × 4 = 16384 bytes, or the comparison is not attempted.
  if (frame.size() != static_cast<size_t>(kFrameSize) * kFrameSize * 4) return "the frame has the wrong size";
  return zrtest::compareWithGoldenPNG({kFrameSize, kFrameSize, frame}, path, kChannelTolerance);
}

}  // namespace golden
