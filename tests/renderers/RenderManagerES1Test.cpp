// The fixed-function render manager drawing into an off-screen OpenGL ES 1.1 context: golden frames, the pixels
// that make them right, the GL calls it saves, and the contexts it refuses.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "GLCallCounter.h"
#include "GoldenScenes.h"
#include "SGES1Drawing.h"
#include "SGOrtho2DSpace.h"
#include "SGParticleSystemNode.h"
#include "SGRenderManagerChoice.h"
#include "SGRenderManagerES1.h"
#include "SGRendererSwitch.h"
#include "SGScene.h"
#include "SGSpriteNode.h"
#include "SGWrapNode.h"
#include "TestSupport.h"
#include "ZRGLContext.h"

namespace {

using golden::kFrameSize;
using golden::Pixel;

// Each test gets its own version 1 off-screen context, kFrameSize pixels square, and a fresh set
// of scene textures made in it. m_textures is created only after the context exists, so its GL
// objects belong to that context.
class RenderManagerES1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The switch is global and other tests set it, so it is cleared before any scene is built
    // here: scenes and managers created while it is false get the fixed-function manager, as the
    // RenderManagerChoice test at the end checks.
    ZRShouldUseGLES2 = false;
    std::string error;
    m_context = zrplatform::ZRGLContext::create(1, kFrameSize, kFrameSize, &error);
    // A failed ASSERT in SetUp ends the test before its body runs, so TearDown has to cope with a
    // null m_context.
    ASSERT_TRUE(m_context) << error;
    m_textures = std::make_unique<golden::SceneTextures>();
  }
  void TearDown() override {
    // A test may have created and dropped another context, leaving it current, so this context is
    // made current again first. Whatever GL calls releasing the textures makes then go to the
    // context the textures were created in.
    if (m_context) m_context->makeCurrent();
    m_textures.reset();
  }

  // The built scene draws with the fixture's textures, so it must be dropped before TearDown
  // resets m_textures.
  golden::ScenePtr build(const golden::GoldenScene& scene) { return golden::buildScene(scene, *m_textures); }
  // Each call builds the scene afresh. The default of one frame matches how the ES 1.1 golden
  // frames are drawn, since particles change from frame to frame.
  std::vector<uint8_t> render(const golden::GoldenScene& scene, int frames = 1) {
    golden::ScenePtr built = build(scene);
    return golden::renderFrame(*built, *m_context, frames);
  }
  std::vector<uint8_t> render(const char* name) { return render(golden::goldenScene(name)); }
  // The function table that both the drawing calls and the glcount counters are handed. Counting
  // wraps this table, so GL calls made directly (glBlendFunc, glBindTexture) are not counted.
  SGES1Functions& gl() { return *SGES1GL(); }

  std::unique_ptr<zrplatform::ZRGLContext> m_context;
  std::unique_ptr<golden::SceneTextures> m_textures;
};

TEST_F(RenderManagerES1Test, EverySceneMatchesItsGoldenFrame) {
  for (const golden::GoldenScene& scene : golden::goldenScenes()) {
    SCOPED_TRACE(scene.name);
    // compareWithGolden returns an empty string on a match and a message otherwise. SCOPED_TRACE
    // tags any failure with the scene's name.
    EXPECT_EQ(golden::compareWithGolden(render(scene), golden::goldenPath(scene.name, "es1")), "");
  }
}

// The pixels the golden frames were checked by, worked out by hand from each scene's nodes.
TEST_F(RenderManagerES1Test, ScenesPutTheExpectedColoursWhereExpected) {
  // why is printed on failure, so a wrong pixel can be traced to the node that should have
  // produced it.
  struct Case {
    const char* scene;
    int x, y;
    Pixel expected;
    const char* why;
  };
  const Pixel black{0, 0, 0, 255}, white{255, 255, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255},
      blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
  // Cases of the same scene are kept together, because the loop below draws a scene again whenever
  // the name changes.
  const Case cases[] = {
      {"clear", 5, 5, {51, 102, 153, 255}, "the clear node's colour"},
      {"solid_sprites", 16, 48, black, "the first sprite is black although GL's colour starts white"},
      {"solid_sprites", 48, 48, red, "an opaque sprite"},
      {"solid_sprites", 16, 16, {128, 255, 128, 191}, "half green over white, by source alpha"},
      {"solid_sprites", 48, 16, white, "alpha 0 draws nothing"},
      {"solid_sprites", 32, 32, white, "a hidden sprite draws nothing"},
      {"textured_sprite", 10, 38, red, "top-left texel at the top-left"},
      {"textured_sprite", 22, 38, green, "top-right"},
      {"textured_sprite", 10, 26, blue, "bottom-left"},
      {"textured_sprite", 22, 26, white, "bottom-right"},
      {"textured_sprite", 42, 38, green, "a mirrored rectangle swaps left and right"},
      {"textured_sprite", 54, 38, red, "a mirrored rectangle swaps left and right"},
      {"tinted_sprite", 22, 54, {0, 128, 0, 255}, "green texel times the tint"},
      {"tinted_sprite", 22, 42, {255, 128, 128, 255}, "white texel times the tint"},
      {"tinted_sprite", 54, 42, {191, 191, 191, 191}, "a half-transparent tint blends by source alpha"},
      {"tinted_sprite", 16, 16, {191, 128, 64, 255}, "premultiplied texels add over the rest"},
      {"tinted_sprite", 48, 16, {159, 128, 96, 255}, "a premultiplied image's tint is premultiplied"},
      {"blend_modes", 6, 20, {185, 108, 70, 207}, "mode 0, translucent: over by source alpha"},
      {"blend_modes", 16, 20, {204, 102, 51, 191}, "mode 1 replaces"},
      {"blend_modes", 26, 20, {255, 204, 166, 255}, "mode 2 adds"},
      {"blend_modes", 36, 20, {179, 153, 140, 207}, "mode 3 screens"},
      {"blend_modes", 46, 20, {102, 51, 26, 191}, "mode 4 multiplies"},
      {"blend_modes", 56, 20, {185, 108, 70, 207}, "an unknown mode blends as mode 0"},
      {"blend_modes", 6, 52, {204, 102, 51, 255}, "mode 0, opaque"},
      {"blend_modes", 26, 52, {255, 230, 179, 255}, "mode 2, opaque: the source is added whole"},
      {"blend_modes", 36, 52, {230, 179, 153, 255}, "mode 3, opaque"},
      {"rotation", 28, 48, yellow, "along the long side turned 30 degrees"},
      {"rotation", 31, 44, black, "where the long side would be unturned"},
      {"rotation", 39, 15, red, "a quarter turn brings the top-left texel to the bottom-left"},
      {"rotation", 39, 25, green, "and the top-right to the top-left"},
      {"rotation", 49, 15, blue, "and the bottom-left to the bottom-right"},
      {"crop_modes", 4, 44, {16, 16, 0, 255}, "stretched: first texel at the corner"},
      {"crop_modes", 19, 59, {240, 240, 0, 255}, "stretched: last texel at the far corner"},
      {"crop_modes", 44, 50, {144, 80, 0, 255}, "cropped about the centre: the lowest row shown is row 2"},
      {"crop_modes", 44, 53, {144, 176, 0, 255}, "the highest is row 5"},
      {"crop_modes", 8, 16, {16, 16, 0, 255}, "larger than the image: shown at its natural size"},
      {"crop_modes", 15, 23, {240, 240, 0, 255}, "8 pixels for 8 texels"},
      {"crop_modes", 17, 20, black, "nothing beyond the natural size"},
      {"crop_modes", 42, 20, {144, 144, 0, 255}, "cropped to the end: columns 4 to 7 remain"},
      {"crop_modes", 45, 20, {240, 144, 0, 255}, "cropped to the end: last column"},
      {"tiling", 6, 38, {16, 16, 0, 255}, "the first tile starts at the corner"},
      {"tiling", 14, 38, {16, 16, 0, 255}, "the second tile starts again"},
      {"tiling", 13, 45, {240, 240, 0, 255}, "a whole tile ends with the last texel"},
      {"tiling", 25, 57, {112, 112, 0, 255}, "the last, partial tile is cropped from the start"},
      {"tiling", 38, 43, {16, 16, 0, 255}, "tiled horizontally only"},
      {"tiling", 46, 43, {16, 16, 0, 255}, "tiled horizontally only: second tile"},
      {"tiling", 13, 6, {48, 16, 0, 255}, "tiled vertically, cropped about the centre horizontally"},
      {"tiling", 18, 14, {208, 16, 0, 255}, "tiled vertically: second tile"},
      {"tiling", 48, 16, black, "a tile size of 0 draws nothing"},
      {"ortho_rotation", 16, 10, red, "the frame turned a quarter turn"},
      {"ortho_rotation", 22, 16, black, "the sprite's long side now upright"},
      {"ortho_rotation", 44, 44, red, "the textured sprite moved and turned with it"},
      {"nested_spaces", 24, 44, red, "the higher layer on top though made first"},
      {"nested_spaces", 48, 20, blue, "nested spaces are sorted too"},
      {"replicators", 12, 12, white, "first copy in place"},
      {"replicators", 12, 22, white, "second copy 10 up"},
      {"replicators", 12, 32, white, "third copy 20 up"},
      {"replicators", 12, 42, black, "no fourth copy"},
      {"replicators", 52, 12, green, "angle 0 goes right"},
      {"replicators", 40, 40, black, "copies 0 draws nothing"},
      {"wraps", 60, 40, white, "drawn in place"},
      {"wraps", 2, 40, white, "and a wrap width to the left"},
      {"wraps", 8, 8, red, "in place"},
      {"wraps", 62, 4, red, "a width to the right"},
      {"wraps", 4, 62, red, "a height up"},
      {"wraps", 62, 62, red, "and both"},
  };
  // Starts empty, so the first case always renders. Comparing the std::string with c.scene
  // compares contents, not pointers.
  std::string lastScene;
  std::vector<uint8_t> frame;
  for (const Case& c : cases) {
    // Consecutive cases of one scene share one frame: "solid_sprites" is drawn once for its five
    // cases. A scene whose cases were split apart would simply be drawn again.
    if (c.scene != lastScene) frame = render(c.scene);
    lastScene = c.scene;
    const Pixel actual = golden::pixelAt(frame, c.x, c.y);
    // near is used rather than equality, because blended channels such as the 128 of half green
    // round.
    EXPECT_TRUE(golden::near(actual, c.expected))
        << c.scene << " (" << c.x << ", " << c.y << "): " << c.why << ": " << golden::describe(actual)
        << ", expected " << golden::describe(c.expected);
  }
}

// A sprite that shows nothing costs nothing: no GL call and the blend function left as it was.
TEST_F(RenderManagerES1Test, AnInvisibleSpriteIssuesNoGLCall) {
  struct Case {
    const char* what;
    SGColor color;
    bool visible;
    int horizontalWrapping;
    const SGImage* image;
  };
  // The cases cover alpha 0 with no texture, a plain texture and a tiled one, and hidden sprites
  // whose alpha is not 0. Any of these reaching GL would show up as a counted call.
  const Case cases[] = {
      {"alpha 0, no texture", {1, 1, 1, 0}, true, 0, nullptr},
      {"alpha 0, textured", {1, 1, 1, 0}, true, 0, &m_textures->quad},
      {"alpha 0, tiled", {0, 0, 0, 0}, true, 2, &m_textures->ramp},
      {"hidden, no texture", {1, 0, 0, 1}, false, 0, nullptr},
      {"hidden, cropped", {1, 0, 0, 0.5f}, false, 1, &m_textures->ramp},
  };
  for (const Case& c : cases) {
    // The sprite sits in no scene. ReleaseObject releases it at the end of each pass.
    std::unique_ptr<SGSpriteNode, ReleaseObject> sprite(new SGSpriteNode());
    sprite->color.setColorValue(c.color);
    sprite->visible.setValue(c.visible);
    sprite->width.setValue(10.0f);
    sprite->height.setValue(10.0f);
    sprite->horizontalWrapping.setValue(c.horizontalWrapping);
    sprite->tileWidth.setValue(4);
    if (c.image) sprite->image.setValue(*c.image, true);
    // compute brings the sprite's derived state up to date with the inputs just set, before it is
    // drawn.
    sprite->compute();
    // A blend function no sprite uses is set outside the counted table. If the draw touched
    // blending, the readback below would no longer find GL_DST_COLOR.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    // Counting starts only here, so only the SGES1DrawSprite call is measured.
    glcount::Everything counting(gl());
    SGES1DrawSprite(gl(), *sprite);
    EXPECT_EQ(counting.total(), 0u) << c.what;
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    EXPECT_EQ(source, GL_DST_COLOR) << c.what;
  }
}

TEST_F(RenderManagerES1Test, TheColourIsSentOnlyWhenItChanges) {
  // Two grey sprites are created first and the blue one last, so each frame draws grey, grey,
  // blue. Only the colour change between the second and third needs a call.
  const golden::GoldenScene threeSprites{"three", [](SGSpace& frame, const golden::SceneTextures&) {
    for (float y : {10.0f, 20.0f}) {
      auto* sprite = static_cast<SGSpriteNode*>(frame.createNode(SGSpriteNodeClass));
      sprite->color.setColorValue(SGColor{0.5f, 0.5f, 0.5f, 1.0f});
      sprite->y.setValue(y);
      sprite->width.setValue(4.0f);
      sprite->height.setValue(4.0f);
    }
    auto* other = static_cast<SGSpriteNode*>(frame.createNode(SGSpriteNodeClass));
    other->color.setColorValue(SGColor{0.0f, 0.0f, 1.0f, 1.0f});
    other->width.setValue(4.0f);
    other->height.setValue(4.0f);
  }};
  golden::ScenePtr scene = build(threeSprites);
  // Only color4f and drawArrays are recorded, and only while this counter lives, which spans both
  // frames.
  glcount::Counting<&SGES1Functions::color4f, &SGES1Functions::drawArrays> counting(gl());
  golden::renderFrame(*scene, *m_context, 2);
  // Each frame starts not knowing GL's colour (another drawer may have changed it): grey once, blue once.
  EXPECT_EQ(glcount::calls<&SGES1Functions::drawArrays>().size(), 6u);
  ASSERT_EQ(glcount::calls<&SGES1Functions::color4f>().size(), 4u);
  // std::get<2> is the blue argument. Call 1 is the first frame's blue (1.0); call 2 is the second
  // frame's grey (0.5), showing the colour is sent again at the start of a frame.
  EXPECT_EQ(std::get<2>(glcount::calls<&SGES1Functions::color4f>()[1]), 1.0f);
  EXPECT_EQ(std::get<2>(glcount::calls<&SGES1Functions::color4f>()[2]), 0.5f);
}

// Lifetime 10 at time 1, with size and colour equal to their targets, so only the count varies
// between particle systems. compute fills the particles, and callers check particleCount before
// drawing.
std::unique_ptr<SGParticleSystemNode, ReleaseObject> livingParticles(int count) {
  std::unique_ptr<SGParticleSystemNode, ReleaseObject> system(new SGParticleSystemNode());
  system->numParticles.setValue(count);
  system->lifetime.setValue(10.0f);
  system->size.setValue(1.0f);
  system->sizeTarget.setValue(1.0f);
  system->color.setColorValue(SGColor{1.0f, 0.0f, 0.0f, 1.0f});
  system->colorTarget.setColorValue(SGColor{1.0f, 0.0f, 0.0f, 1.0f});
  system->time.setValue(1.0f);
  system->compute();
  return system;
}

// One strip of 6 m - 2 vertices per batch of m particles, at most 2,000 a batch.
TEST_F(RenderManagerES1Test, ParticlesAreDrawnInBatchesOfTwoThousand) {
  struct Case {
    int particles;
    std::vector<int> strips;
  };
  // m particles take 6m - 2 vertices. 2001 splits into 2000 and 1, giving 11998 and 4; 4500 splits
  // into 2000, 2000 and 500, giving 11998, 11998 and 2998.
  const Case cases[] = {{1, {4}}, {2, {10}}, {2000, {11998}}, {2001, {11998, 4}}, {4500, {11998, 11998, 2998}}};
  for (const Case& c : cases) {
    auto system = livingParticles(c.particles);
    ASSERT_EQ(system->particleCount(), c.particles);
    glcount::Counting<&SGES1Functions::drawArrays> counting(gl());
    SGES1DrawParticles(gl(), *system);
    std::vector<int> strips;
    // Each recorded drawArrays call is a (mode, first, count) tuple. Only the count is collected,
    // after checking that every batch is a strip.
    for (const auto& [mode, first, count] : glcount::calls<&SGES1Functions::drawArrays>()) {
      EXPECT_EQ(mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
      strips.push_back(count);
    }
    EXPECT_EQ(strips, c.strips) << c.particles << " particles";
  }
}

// A draw with a colour array leaves GL's current colour undefined, so the next sprite sends its colour again
// even when it is the one sent before the particles.
TEST_F(RenderManagerES1Test, AfterParticlesTheColourIsSentAgain) {
  std::unique_ptr<SGSpriteNode, ReleaseObject> sprite(new SGSpriteNode());
  sprite->color.setColorValue(SGColor{0.0f, 0.0f, 1.0f, 1.0f});
  sprite->width.setValue(4.0f);
  sprite->height.setValue(4.0f);
  sprite->compute();
  auto system = livingParticles(3);
  glcount::Counting<&SGES1Functions::color4f, &SGES1Functions::enableClientState,
                    &SGES1Functions::disableClientState> counting(gl());
  SGES1DrawSprite(gl(), *sprite);
  SGES1DrawSprite(gl(), *sprite);
  // Two draws of the same colour send it once.
  EXPECT_EQ(glcount::calls<&SGES1Functions::color4f>().size(), 1u);
  SGES1DrawParticles(gl(), *system);
  SGES1DrawSprite(gl(), *sprite);
  // The particle draw made GL's colour unknown, so the third sprite draw sends blue a second time.
  EXPECT_EQ(glcount::calls<&SGES1Functions::color4f>().size(), 2u);
  using Switch = std::tuple<GLenum>;
  // The colour array is switched on and off by the particle draw alone; the sprite draws touch no
  // client state.
  EXPECT_EQ(glcount::calls<&SGES1Functions::enableClientState>(), std::vector<Switch>{GL_COLOR_ARRAY});
  EXPECT_EQ(glcount::calls<&SGES1Functions::disableClientState>(), std::vector<Switch>{GL_COLOR_ARRAY});
}

// A texture bound by someone else between frames (an image upload, say) does not leak into the sprites.
TEST_F(RenderManagerES1Test, ATextureBoundElsewhereIsNotAssumedStillBound) {
  golden::ScenePtr scene = build(golden::goldenScene("textured_sprite"));
  const std::vector<uint8_t> first = golden::renderFrame(*scene, *m_context);
  // Bound directly, outside the counted table, as an image upload between frames would leave it.
  glBindTexture(GL_TEXTURE_2D, m_textures->ramp.texture);
  const std::vector<uint8_t> second = golden::renderFrame(*scene, *m_context);
  // (10, 38) is the red top-left texel of "textured_sprite" in the pixel cases above. It would
  // change if the sprite drew with the ramp texture still bound.
  EXPECT_EQ(golden::pixelAt(second, 10, 38), golden::pixelAt(first, 10, 38));
  EXPECT_EQ(first, second);
}

TEST_F(RenderManagerES1Test, AnOrthographicSpaceRotatesOnlyWhenAsked) {
  struct Case {
    float rotation;
    size_t rotations;
    size_t translations;
  };
  // Rotation 0 needs no rotate or translate. Any other angle, -30 included, needs one rotate
  // between two translates.
  for (const Case& c : {Case{0.0f, 0, 0}, Case{90.0f, 1, 2}, Case{-30.0f, 1, 2}}) {
    // ScenePtr owns the scene, so each pass builds and frees its own scene and space.
    golden::ScenePtr scene(new SGScene(nullptr, nullptr));
    auto* space = static_cast<SGOrtho2DSpace*>(scene->createSpace(SGOrtho2DSpaceClass));
    space->x.setValue(10.0f);
    space->width.setValue(20.0f);
    space->height.setValue(40.0f);
    space->near.setValue(-1.0f);
    space->far.setValue(1.0f);
    space->modelRotation.setValue(c.rotation);
    glcount::Counting<&SGES1Functions::rotatef, &SGES1Functions::translatef, &SGES1Functions::orthof> counting(gl());
    scene->render();
    ASSERT_EQ(glcount::calls<&SGES1Functions::rotatef>().size(), c.rotations) << c.rotation;
    ASSERT_EQ(glcount::calls<&SGES1Functions::translatef>().size(), c.translations) << c.rotation;
    ASSERT_EQ(glcount::calls<&SGES1Functions::orthof>().size(), 1u);
    // With x 10, y 0, width 20 and height 40, the projection spans 10 to 30 horizontally and 0 to
    // 40 vertically; near and far pass through unchanged.
    EXPECT_EQ(glcount::calls<&SGES1Functions::orthof>()[0], std::make_tuple(10.0f, 30.0f, 0.0f, 40.0f, -1.0f, 1.0f));
    if (c.rotations) {
      EXPECT_EQ(std::get<0>(glcount::calls<&SGES1Functions::rotatef>()[0]), c.rotation);
      // The first translate moves to the space's centre: x 10 + 20 / 2 = 20 and y 0 + 40 / 2 = 20.
      // The rotation turns about that point before the second translate moves back.
      EXPECT_EQ(glcount::calls<&SGES1Functions::translatef>()[0], std::make_tuple(20.0f, 20.0f, 0.0f));
    }
  }
}

// A wrap space at x 300 with a wrap width of 480 and only wrapX set draws its nodes in place and 480 to the left.
TEST_F(RenderManagerES1Test, AWrapSpaceDrawsItsNodesOncePerCopy) {
  struct Case {
    float x, y;
    bool wrapX, wrapY;
    size_t draws;
    std::vector<std::tuple<float, float, float>> shifts;
  };
  // A position from half the wrap size on is copied back, anything before it forward. x 300 ≥ 240
  // gives -480, x 100 gives +480, y 200 ≥ 160 gives -320 and y 10 gives +320. Both axes add a
  // diagonal copy, so 4 draws.
  const Case cases[] = {
      {300, 0, true, false, 2, {{-480, 0, 0}}},
      {100, 0, true, false, 2, {{480, 0, 0}}},
      {0, 200, false, true, 2, {{0, -320, 0}}},
      {300, 10, true, true, 4, {{-480, 0, 0}, {0, 320, 0}, {-480, 320, 0}}},
      {300, 10, false, false, 1, {}},
  };
  for (const Case& c : cases) {
    golden::ScenePtr scene(new SGScene(nullptr, nullptr));
    auto* wrap = static_cast<SGWrapNode*>(scene->defaultSpace().createNode(SGWrapNodeClass));
    wrap->x.setValue(c.x);
    wrap->y.setValue(c.y);
    wrap->wrapWidth.setValue(480.0f);
    wrap->wrapHeight.setValue(320.0f);
    wrap->wrapX.setValue(c.wrapX);
    wrap->wrapY.setValue(c.wrapY);
    static_cast<SGSpriteNode*>(wrap->createNode(SGSpriteNodeClass))->width.setValue(2.0f);
    glcount::Counting<&SGES1Functions::drawArrays, &SGES1Functions::translatef> counting(gl());
    scene->render();
    EXPECT_EQ(glcount::calls<&SGES1Functions::drawArrays>().size(), c.draws) << c.x << ", " << c.y;
    // The in-place draw makes no translate. Each shifted copy's translation is its whole offset,
    // as (-480, 320) for the diagonal one, not a step from the copy before.
    EXPECT_EQ(glcount::calls<&SGES1Functions::translatef>(), c.shifts) << c.x << ", " << c.y;
  }
}

TEST_F(RenderManagerES1Test, TileGeometryIsKeptUntilItsInputsChange) {
  std::unique_ptr<SGSpriteNode, ReleaseObject> sprite(new SGSpriteNode());
  sprite->image.setValue(m_textures->ramp, true);
  sprite->width.setValue(20.0f);
  sprite->height.setValue(8.0f);
  sprite->horizontalWrapping.setValue(SGWrapTile);
  sprite->tileWidth.setValue(8);
  // With width 20 and tiles 8 wide, there are two whole tiles and a partial one of 4: 3 tiles of 6
  // vertices each.
  sprite->compute();
  SGES1DrawSprite(gl(), *sprite);
  // ASSERT rather than EXPECT, so the write below never goes into an empty cache.
  ASSERT_EQ(sprite->tileCache.vertexCount, 3 * 6);
  // A mark the renderer would overwrite if it built the geometry again.
  sprite->tileCache.vertices[0] = -1234.0f;
  sprite->x.setValue(5.0f);  // moving is not a change of geometry
  // Only the position changed. The cached tiles hold no position, so the renderer keeps them and
  // the mark survives.
  sprite->compute();
  SGES1DrawSprite(gl(), *sprite);
  EXPECT_EQ(sprite->tileCache.vertices[0], -1234.0f);

  // Tiles 4 wide make 5 tiles of 6 vertices, so the cache is rebuilt and the mark overwritten.
  sprite->tileWidth.setValue(4);
  sprite->compute();
  SGES1DrawSprite(gl(), *sprite);
  EXPECT_EQ(sprite->tileCache.vertexCount, 5 * 6);
  EXPECT_EQ(sprite->tileCache.vertices[0], 0.0f);
  // The origin is minus half the sprite's size: -20 / 2 and -8 / 2.
  EXPECT_EQ(sprite->tileCache.originX, -10.0f);
  EXPECT_EQ(sprite->tileCache.originY, -4.0f);
}

// Scenes built before the player's OpenGL ES 2.0 view exists keep this manager: in that context it draws nothing,
// calls nothing of the fixed-function API and says so once.
TEST_F(RenderManagerES1Test, InAnES2ContextNothingIsDrawnAndItIsLoggedOnce) {
  golden::ScenePtr scene = build(golden::goldenScene("solid_sprites"));
  std::string error;
  // Version 2 asks for an OpenGL ES 2.0 context. The scene above was built while the switch was
  // false, so it keeps the fixed-function manager.
  auto es2 = zrplatform::ZRGLContext::create(2, kFrameSize, kFrameSize, &error);
  ASSERT_TRUE(es2) << error;
  zrtest::LogCapture log;
  glcount::Everything counting(gl());
  // Three frames are drawn, so a message logged per frame would be counted three times instead of
  // once.
  const std::vector<uint8_t> frame = golden::renderFrame(*scene, *es2, 3);
  // (48, 48) is where "solid_sprites" draws its opaque red sprite; here only the clear colour is
  // there.
  EXPECT_EQ(golden::pixelAt(frame, 48, 48), (Pixel{0, 0, 0, 255})) << "the clear colour, not the scene";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The only counted calls allowed are getString ones, the manager asking which GL it is in.
  EXPECT_EQ(counting.total(), glcount::calls<&SGES1Functions::getString>().size());
  EXPECT_EQ(log.count("SGRenderManagerES1"), 1u) << log.text();
  EXPECT_TRUE(log.contains("not OpenGL ES 1.x")) << log.text();

  // Back in an ES 1 context the same scene draws again.
  es2.reset();
  const std::vector<uint8_t> drawn = golden::renderFrame(*scene, *m_context);
  // The same scene, manager included, draws its red sprite once it is back in a version 1 context.
  EXPECT_EQ(golden::pixelAt(drawn, 48, 48), (Pixel{255, 0, 0, 255}));
}

TEST(RenderManagerChoice, ScenesBuiltWithoutTheES2SwitchDrawWithTheFixedFunctionManager) {
  // A plain TEST without the fixture, so it clears the global switch itself before asking for a
  // manager.
  ZRShouldUseGLES2 = false;
  std::unique_ptr<IRenderManager> manager = SGCreateRenderManager();
  // A non-null dynamic_cast means the manager created is the fixed-function one.
  EXPECT_NE(dynamic_cast<SGRenderManagerES1*>(manager.get()), nullptr);
}

}  // namespace
