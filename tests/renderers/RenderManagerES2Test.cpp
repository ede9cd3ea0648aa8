// The OpenGL ES 2.0 render manager: its shared GL objects, state caches, offsets and drawings, checked through
// the pixels it draws off-screen and the GL calls it makes.
#include <gtest/gtest.h>

#include <cmath>

#include "ES2Stage.h"
#include "SGBlendMode.h"
#include "SGClearMargins.h"
#include "SGImageBuffer.h"
#include "SGParticleSystemNode.h"
#include "SGRendererSwitch.h"
#include "SGMatrix4.h"
#include "SGRenderManagerES2.h"

namespace {

using zrtest::CallCounter;
using zrtest::ES2Stage;
using zrtest::Pixel;

constexpr SGColor kRed{1, 0, 0, 1};
constexpr Pixel kRedPixel{255, 0, 0, 255};
constexpr Pixel kNone{0, 0, 0, 0};

class RenderManagerES2 : public zrtest::ES2Test {};

TEST_F(RenderManagerES2, SharedObjectsLiveFromSetUpToTearDown) {
  EXPECT_TRUE(SGRenderManagerES2_isContextValid());
  EXPECT_TRUE(glIsProgram(SGRenderManagerES2::program()));
  GLint linked = GL_FALSE;
  glGetProgramiv(SGRenderManagerES2::program(), GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
  GLuint white = SGRenderManagerES2::whiteTexture();
  EXPECT_TRUE(glIsTexture(white));

  SGRenderManagerES2_tearDownGL();
  EXPECT_FALSE(SGRenderManagerES2_isContextValid());
  EXPECT_FALSE(glIsTexture(white));
  EXPECT_EQ(SGRenderManagerES2::whiteTexture(), 0u);

  // A manager made while nothing is set up sets it up itself.
  SGRenderManagerES2 manager;
  EXPECT_TRUE(SGRenderManagerES2_isContextValid());
  SGRenderManagerES2_tearDownGL();
  SGRenderManagerES2_setUpGL();
  EXPECT_TRUE(SGRenderManagerES2_isContextValid());
}

TEST_F(RenderManagerES2, ANewManagerDrawsHalfAPixelOver) {
  SGRenderManagerES2 manager;
  ASSERT_EQ(manager.offsets().size(), 1u);
  EXPECT_EQ(manager.offsets()[0], (SGOffset{0.5f, 0.5f}));
  EXPECT_TRUE(manager.offsetsChanged());

  // Spanning 10.25 to 20.25 on both axes: drawn in place it would cover pixels 10 to 19, shifted 11 to 20.
  ES2Stage stage;
  stage.sprite(15.25f, 15.25f, 10, 10, kRed);
  stage.render();
  EXPECT_EQ(stage.at(10, 15), kNone);
  EXPECT_EQ(stage.at(11, 15), kRedPixel);
  EXPECT_EQ(stage.at(20, 15), kRedPixel);
  EXPECT_EQ(stage.at(15, 10), kNone);
  EXPECT_EQ(stage.at(15, 20), kRedPixel);
  EXPECT_EQ(stage.at(21, 15), kNone);
}

TEST_F(RenderManagerES2, UnchangedStateIsNotSentAgainAndSpritesSharingItDrawAsOne) {
  ES2Stage stage;
  SGImage image = zrtest::makeImage(1, 1, {{0, 0, 255, 255}});
  stage.sprite(10, 10, 8, 8, SGColor{1, 0, 1, 1})->image.setValue(image, true);
  stage.sprite(30, 10, 8, 8, SGColor{0, 1, 1, 1})->image.setValue(image, true);
  CallCounter counter;
  stage.render();
  EXPECT_EQ(counter.counts().binds, 1);
  EXPECT_EQ(counter.counts().draws, std::vector<GLsizei>{2});
  EXPECT_EQ(stage.at(10, 10), (Pixel{0, 0, 255, 255}));  // the blue texel times magenta
  EXPECT_EQ(stage.at(30, 10), (Pixel{0, 0, 255, 255}));  // and times cyan

  // A second frame of the same scene binds no texture.
  counter.reset();
  stage.render();
  EXPECT_EQ(counter.counts().binds, 0);
  EXPECT_EQ(counter.counts().draws, std::vector<GLsizei>{2});
  image.freeImage();
}

TEST_F(RenderManagerES2, AThousandSpritesSharingATextureDrawInOneCall) {
  ES2Stage stage;
  SGImage image = zrtest::makeImage(1, 1, {{255, 255, 255, 255}});
  for (int i = 0; i < 1000; ++i) {
    SGSpriteNode* sprite =
        stage.sprite(static_cast<float>(i % 60) + 2.0f, static_cast<float>(i % 50) + 2.0f, 3, 3,
                     SGColor{static_cast<float>(i % 7) / 7.0f, 1, static_cast<float>(i % 3) / 3.0f, 1});
    sprite->image.setValue(image, true);
    sprite->angle.setValue(static_cast<float>(i * 13 % 360));
  }
  CallCounter counter;
  stage.render();
  EXPECT_EQ(counter.counts().draws, std::vector<GLsizei>{1000});
  EXPECT_EQ(counter.counts().binds, 1);
  image.freeImage();
}

TEST(FlushQuads, OnlyMesasThreadedSoftwareRasterizerIsHandedAFrameInParts) {
  const struct {
    const char* renderer;
    int quads;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 1024},
      {"softpipe", 0},  // rasterizes as it is given each draw
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 0},
      {"V3D 4.2", 0},
      {"", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SGFlushQuadsFor(c.renderer), c.quads) << (c.renderer ? c.renderer : "null");
}

TEST_F(RenderManagerES2, QuadsAreFlushedOnceAsManyAsTheRendererWantsHaveBeenDrawn) {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (SGFlushQuadsFor(renderer) != 1024) GTEST_SKIP() << "this renderer is not flushed in parts: " << renderer;
  ES2Stage stage;
  SGImage red = zrtest::makeImage(1, 1, {kRedPixel});
  SGImage green = zrtest::makeImage(1, 1, {{0, 255, 0, 255}});
  // Runs of 400, 400, 400 and 1,500 quads: the third run brings the count since a flush to 1,200, the fourth
  // alone to 1,500.
  const struct {
    int sprites;
    SGImage* image;
  } runs[] = {{400, &red}, {400, &green}, {400, &red}, {1500, &green}};
  float x = 2.0f;
  for (const auto& run : runs) {
    for (int i = 0; i < run.sprites; ++i)
      stage.sprite(x, 10.0f, 2, 2, SGColor{1, 1, 1, 1})->image.setValue(*run.image, true);
    x += 10.0f;
  }
  CallCounter counter;
  stage.render();
  EXPECT_EQ(counter.counts().draws, (std::vector<GLsizei>{400, 400, 400, 1500}));
  EXPECT_EQ(counter.counts().flushes, (std::vector<size_t>{3, 4}));
  EXPECT_EQ(stage.at(2, 10), kRedPixel);
  EXPECT_EQ(stage.at(32, 10), (Pixel{0, 255, 0, 255}));
  red.freeImage();
  green.freeImage();
}

TEST_F(RenderManagerES2, DrawsOfAnotherTextureBetweenKeepTheirPlaceInTheOrder) {
  ES2Stage stage;
  SGImage first = zrtest::makeImage(1, 1, {kRedPixel});
  SGImage second = zrtest::makeImage(1, 1, {{0, 255, 0, 255}});
  // Red, green, then red again over the same spot: the second red cannot join the first's draw.
  stage.sprite(20, 20, 8, 8, SGColor{1, 1, 1, 1})->image.setValue(first, true);
  stage.sprite(22, 20, 8, 8, SGColor{1, 1, 1, 1})->image.setValue(second, true);
  stage.sprite(24, 20, 8, 8, SGColor{1, 1, 1, 1})->image.setValue(first, true);
  CallCounter counter;
  stage.render();
  EXPECT_EQ(counter.counts().draws, (std::vector<GLsizei>{1, 1, 1}));
  EXPECT_EQ(stage.at(17, 20), kRedPixel);
  EXPECT_EQ(stage.at(19, 20), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(stage.at(22, 20), kRedPixel);
  first.freeImage();
  second.freeImage();
}

// A node whose computation deletes a texture, as a text node does when it renders its text again: pulled while
// quads of that texture wait to be drawn.
class TextureDeletingNode : public SGNode {
 public:
  explicit TextureDeletingNode(SGImage image) : m_image(image) { addOutputPort(&output, SGPortValueType::NUMBER); }
  void compute() override {
    if (m_image.texture != 0) m_image.freeImage();
  }
  SGNumberPort output;

 private:
  SGImage m_image;
};

TEST_F(RenderManagerES2, QuadsOfATextureDeletedWhileTheyWaitAreDrawnWithIt) {
  ES2Stage stage;
  SGImage image = zrtest::makeImage(1, 1, {kRedPixel});
  stage.sprite(20, 20, 8, 8, SGColor{1, 1, 1, 1})->image.setValue(image, true);
  // A nested space drawn after the sprite pulls the node through its x.
  auto* deleting = new TextureDeletingNode(image);
  stage.space().addNode(deleting);
  auto* nested = new SGOrtho2DSpace(nullptr, nullptr);
  nested->width.setValue(64.0f);
  nested->height.setValue(64.0f);
  nested->near.setValue(-1.0f);
  nested->far.setValue(1.0f);
  nested->x.setValue(&deleting->output);
  stage.space().addNode(nested);
  stage.render();
  EXPECT_FALSE(glIsTexture(image.texture));
  EXPECT_EQ(stage.at(20, 20), kRedPixel);
}

TEST_F(RenderManagerES2, ADeletedCurrentTextureIsBoundAgain) {
  ES2Stage stage;
  SGImage image = zrtest::makeImage(1, 1, {{0, 255, 0, 255}});
  stage.sprite(10, 10, 8, 8, SGColor{1, 1, 1, 1})->image.setValue(image, true);
  CallCounter counter;
  stage.render();
  ASSERT_EQ(SGRenderManagerES2::currentTexture(), image.texture);

  SGImage copy = image;
  copy.freeImage();
  EXPECT_EQ(SGRenderManagerES2::currentTexture(), 0u);
  counter.reset();
  stage.render();  // the sprite still names the deleted texture
  EXPECT_EQ(counter.counts().binds, 1);
}

TEST_F(RenderManagerES2, AnUploadElsewhereDoesNotTakeASpritesPlace) {
  ES2Stage stage;
  SGImage red = zrtest::makeImage(1, 1, {kRedPixel});
  stage.sprite(10, 10, 8, 8, SGColor{1, 1, 1, 1})->image.setValue(red, true);
  stage.render();
  ASSERT_EQ(stage.at(10, 10), kRedPixel);

  // A texture uploaded between frames (an image loading mid-scene) is left bound by the upload.
  SGImageBuffer buffer(1, 1, SGImageBuffer::RGBA8888);
  const uint8_t blue[4] = {0, 0, 255, 255};
  std::copy(blue, blue + 4, buffer.data);
  buffer.bake();
  stage.render();
  EXPECT_EQ(stage.at(10, 10), kRedPixel);
  buffer.freeImage();
  red.freeImage();
}

// What other drawing between frames may leave behind (an overlay with its own program and buffers) does not
// change the next frame.
TEST_F(RenderManagerES2, StateLeftByOtherDrawingBetweenFramesDoesNotChangeTheFrame) {
  ES2Stage stage;
  stage.sprite(20, 20, 8, 8, kRed);
  stage.render();
  ASSERT_EQ(stage.at(20, 20), kRedPixel);

  const char* vertexSource = "attribute vec4 p; void main() { gl_Position = p; }";
  const char* fragmentSource = "precision mediump float; void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }";
  GLuint program = glCreateProgram();
  for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vertexSource}, std::pair{GL_FRAGMENT_SHADER, fragmentSource}}) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  glUseProgram(program);
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBlendFunc(GL_ZERO, GL_ZERO);

  stage.render();
  EXPECT_EQ(stage.at(20, 20), kRedPixel);
  EXPECT_EQ(stage.at(30, 30), kNone);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &buffer);
  glDeleteProgram(program);
}

TEST_F(RenderManagerES2, TearingDownAfterTheContextWasLostDeletesNothingOfTheNewOne) {
  std::string error;
  auto other = zrplatform::ZRGLContext::create(2, 8, 8, &error);
  ASSERT_TRUE(other) << error;
  // In the new context the old names may belong to its own objects.
  GLuint texture = 0;
  for (GLuint name = 1; name <= SGRenderManagerES2::whiteTexture(); ++name) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  ASSERT_FALSE(SGRenderManagerES2_isContextValid());
  SGRenderManagerES2_tearDownGL();
  EXPECT_TRUE(glIsTexture(texture));
  SGRenderManagerES2_setUpGL();
  EXPECT_TRUE(SGRenderManagerES2_isContextValid());
  other.reset();
  ASSERT_TRUE(s_context->makeCurrent());
}

TEST_F(RenderManagerES2, NestedOrthographicSpacePutsItsParentsProjectionBack) {
  ES2Stage stage;
  // The nested space sees 0..32 on both axes, so its unit is two pixels.
  auto* nested = new SGOrtho2DSpace(nullptr, nullptr);
  nested->width.setValue(32.0f);
  nested->height.setValue(32.0f);
  nested->near.setValue(-1.0f);
  nested->far.setValue(1.0f);
  stage.space().addNode(nested);
  stage.sprite(5, 5, 2, 2, SGColor{0, 1, 0, 1}, nested);
  stage.sprite(40, 40, 4, 4, kRed);
  stage.render();
  EXPECT_EQ(stage.at(10, 10), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(stage.at(5, 5), kNone);
  EXPECT_EQ(stage.at(40, 40), kRedPixel);
}

TEST_F(RenderManagerES2, RunsOfOpaqueWhiteDrawTheTextureAloneWhereverTheProjectionIs) {
  ES2Stage stage;
  const Pixel blue{0, 0, 255, 255};
  SGImage image = zrtest::makeImage(1, 1, {blue});
  // The nested space's unit is two pixels.
  auto* nested = new SGOrtho2DSpace(nullptr, nullptr);
  nested->width.setValue(32.0f);
  nested->height.setValue(32.0f);
  nested->near.setValue(-1.0f);
  nested->far.setValue(1.0f);
  const SGColor white{1, 1, 1, 1};
  stage.sprite(8, 8, 4, 4, white)->image.setValue(image, true);
  stage.sprite(24, 8, 4, 4, SGColor{0.5f, 0.5f, 0.5f, 1})->image.setValue(image, true);
  stage.space().addNode(nested);
  stage.sprite(20, 20, 2, 2, white, nested)->image.setValue(image, true);
  stage.sprite(50, 50, 4, 4, white)->image.setValue(image, true);
  CallCounter counter;
  stage.render();

  const GLuint shared = SGRenderManagerES2::program();
  const GLuint untinted = SGRenderManagerES2::untintedProgram().program();
  ASSERT_NE(untinted, 0u);
  // The white sprite and the tinted one share a run, drawn tinted; each space's lone white sprite is untinted.
  EXPECT_EQ(counter.counts().draws, (std::vector<GLsizei>{2, 1, 1}));
  EXPECT_EQ(counter.counts().programs, (std::vector<GLuint>{shared, untinted, untinted}));
  EXPECT_EQ(stage.at(8, 8), blue);
  EXPECT_EQ(stage.at(24, 8), (Pixel{0, 0, 128, 255}));  // blue times grey
  EXPECT_EQ(stage.at(40, 40), blue);  // (20, 20) in the nested space
  EXPECT_EQ(stage.at(20, 20), kNone);
  EXPECT_EQ(stage.at(50, 50), blue);  // the parent's projection again
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(static_cast<GLuint>(current), shared);  // left current for whatever draws next
  image.freeImage();
}

// How many pixels of two frames differ.
int differingPixels(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
  int count = 0;
  for (size_t i = 0; i < a.size(); ++i) count += a[i] == b[i] ? 0 : 1;
  return count;
}

TEST_F(RenderManagerES2, SpritesLeaveOutTheirImagesClearBorderOnlyWhereItDrawsNothing) {
  // 8 × 8 premultiplied texels: opaque colours inside a clear border one texel wide.
  std::vector<Pixel> texels(64, kNone);
  for (int y = 1; y < 7; ++y)
    for (int x = 1; x < 7; ++x)
      texels[static_cast<size_t>(y * 8 + x)] = Pixel{uint8_t(x * 40), uint8_t(y * 40), 128, 255};
  SGImage image = zrtest::makeImage(8, 8, texels, 1);
  const SGClearMargins border = SGClearMarginsOf(reinterpret_cast<const uint8_t*>(texels.data()), 8, 8);
  ASSERT_EQ(border, (SGClearMargins{1, 1, 1, 1}));
  // A frame of the image turned and stretched over a grey ground, drawn as if its margins were those given.
  const auto frame = [&](const SGClearMargins& margins, int blendMode, float angle) {
    ES2Stage stage;
    stage.sprite(32, 32, 64, 64, SGColor{0.5f, 0.5f, 0.5f, 1});
    SGImage shown = image;
    shown.clearMargins = margins;
    SGSpriteNode* sprite = stage.sprite(31.3f, 30.6f, 40, 28, SGColor{1, 1, 1, 1});
    sprite->image.setValue(shown, true);
    sprite->angle.setValue(angle);
    sprite->blendingMode.setValue(blendMode);
    return stage.render();
  };
  const SGClearMargins tooWide{3, 3, 3, 3};
  for (float angle : {0.0f, 33.0f, -90.0f}) {
    EXPECT_EQ(differingPixels(frame(border, SGBlendModeNormal, angle), frame({}, SGBlendModeNormal, angle)), 0)
        << angle;
    // Margins wider than the clear border show that the quad is cut by them...
    EXPECT_GT(differingPixels(frame(tooWide, SGBlendModeNormal, angle), frame({}, SGBlendModeNormal, angle)), 0)
        << angle;
    // ...but never where a clear texel changes what is under it, or without blending.
    for (int mode : {SGBlendModeMultiply, SGBlendModeReplace})
      EXPECT_EQ(differingPixels(frame(tooWide, mode, angle), frame({}, mode, angle)), 0) << angle << " " << mode;
    glDisable(GL_BLEND);
    EXPECT_EQ(differingPixels(frame(tooWide, SGBlendModeNormal, angle), frame({}, SGBlendModeNormal, angle)), 0)
        << angle;
    glEnable(GL_BLEND);
  }
  image.freeImage();
}

TEST_F(RenderManagerES2, SpritesShowTheirTextureTheRightWayRound) {
  // Texels: row 0 (bottom) red, green; row 1 (top) blue, white.
  const std::vector<Pixel> texels = {kRedPixel, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  SGImage image = zrtest::makeImage(2, 2, texels);
  struct Case {
    float angle;
    Pixel bottomLeft, bottomRight, topLeft, topRight;
  };
  // A quarter turn counter-clockwise moves the bottom-right texel to the top-right corner and the top-left one
  // to the bottom-left.
  const Case cases[] = {{0, texels[0], texels[1], texels[2], texels[3]},
                        {90, texels[2], texels[0], texels[3], texels[1]},
                        {-270, texels[2], texels[0], texels[3], texels[1]}};
  for (const Case& c : cases) {
    ES2Stage stage;
    SGSpriteNode* sprite = stage.sprite(31.5f, 31.5f, 40, 40, SGColor{1, 1, 1, 1});
    sprite->image.setValue(image, true);
    sprite->angle.setValue(c.angle);
    stage.render();
    EXPECT_EQ(stage.at(16, 16), c.bottomLeft) << c.angle;
    EXPECT_EQ(stage.at(47, 16), c.bottomRight) << c.angle;
    EXPECT_EQ(stage.at(16, 47), c.topLeft) << c.angle;
    EXPECT_EQ(stage.at(47, 47), c.topRight) << c.angle;
  }
  image.freeImage();
}

TEST_F(RenderManagerES2, ACroppedSpriteLargerThanItsImageShowsTheImageAtItsOwnSize) {
  SGImage image = zrtest::makeImage(8, 8, std::vector<Pixel>(64, kRedPixel));
  ES2Stage stage;
  SGSpriteNode* sprite = stage.sprite(31.5f, 31.5f, 40, 40, SGColor{1, 1, 1, 1});
  sprite->image.setValue(image, true);
  sprite->horizontalWrapping.setValue(1);
  sprite->verticalWrapping.setValue(1);
  int covered = 0;
  for (const Pixel& p : stage.render()) covered += p == kRedPixel;
  EXPECT_EQ(covered, 64);
  image.freeImage();
}

TEST_F(RenderManagerES2, TilingByATileSizeBelowOneDrawsNothing) {
  SGImage image = zrtest::makeImage(1, 1, {kRedPixel});
  struct Case {
    int horizontal, vertical, tileWidth, tileHeight;
  };
  for (const Case& c : {Case{2, 2, 0, 4}, Case{2, 0, -3, 4}, Case{1, 2, 4, 0}}) {
    ES2Stage stage;
    SGSpriteNode* sprite = stage.sprite(31.5f, 31.5f, 40, 40, SGColor{1, 1, 1, 1});
    sprite->image.setValue(image, true);
    sprite->horizontalWrapping.setValue(c.horizontal);
    sprite->verticalWrapping.setValue(c.vertical);
    sprite->tileWidth.setValue(c.tileWidth);
    sprite->tileHeight.setValue(c.tileHeight);
    CallCounter counter;
    stage.render();
    EXPECT_TRUE(counter.counts().draws.empty()) << c.tileWidth << "x" << c.tileHeight;
  }
  image.freeImage();
}

TEST_F(RenderManagerES2, SettingUpAgainInAContextThatDrewLeavesNoArrayOn) {
  {
    ES2Stage stage;
    auto* system = static_cast<SGParticleSystemNode*>(stage.space().createNode(SGParticleSystemNodeClass));
    system->numParticles.setValue(3);
    stage.render();  // particles draw from a colour array
  }
  SGRenderManagerES2_tearDownGL();
  SGRenderManagerES2_setUpGL();
  ES2Stage stage;
  stage.sprite(10, 10, 8, 8, kRed);
  stage.render();
  EXPECT_EQ(stage.at(10, 10), kRedPixel);
}

TEST_F(RenderManagerES2, ScenesAndSpacesBuiltWhileTheSwitchIsSetTakeThisManager) {
  for (bool es2 : {true, false}) {
    ZRShouldUseGLES2 = es2;
    std::unique_ptr<SGScene, ReleaseObject> scene(new SGScene(nullptr, nullptr));
    SGSpace* space = scene->createSpace(SGSpaceClass);
    for (const IRenderManager* manager : {&scene->renderManager(), &space->renderManager()})
      EXPECT_EQ(dynamic_cast<const SGRenderManagerES2*>(manager) != nullptr, es2);
  }
}

}  // namespace

// The closed form of the rotated orthographic projection against the product it stands for.
TEST(OrthoProjection, EqualsTheOrthographicMatrixTimesARotationAboutTheCentre) {
  struct Case {
    float x, y, width, height, nearPlane, farPlane, rotation;
  };
  const Case cases[] = {{0, 0, 320, 480, -1, 1, 0},     {10, -20, 64, 32, 0, 10, 90}, {-5, 7, 100, 50, -2, 3, 30},
                        {3, 4, 480, 320, -1, 1, -135}, {0, 0, 2, 2, -1, 1, 450}};
  for (const Case& c : cases) {
    const double l = c.x, r = c.x + c.width, b = c.y, t = c.y + c.height, n = c.nearPlane, f = c.farPlane;
    const double a = c.rotation * M_PI / 180.0, co = std::cos(a), si = std::sin(a);
    const double cx = (l + r) / 2, cy = (b + t) / 2;
    // ortho × translate(c) × rotate × translate(−c), row-major 4 × 4
    double ortho[4][4] = {{2 / (r - l), 0, 0, -(r + l) / (r - l)},
                          {0, 2 / (t - b), 0, -(t + b) / (t - b)},
                          {0, 0, -2 / (f - n), -(f + n) / (f - n)},
                          {0, 0, 0, 1}};
    double model[4][4] = {{co, -si, 0, cx - co * cx + si * cy},
                          {si, co, 0, cy - si * cx - co * cy},
                          {0, 0, 1, 0},
                          {0, 0, 0, 1}};
    SGMatrix4 p = SGMatrixOrthoRotated(c.x, c.y, c.width, c.height, c.nearPlane, c.farPlane, c.rotation);
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        double expected = 0;
        for (int k = 0; k < 4; ++k) expected += ortho[row][k] * model[k][column];
        EXPECT_NEAR(p[static_cast<size_t>(column * 4 + row)], expected, 1e-4)
            << "rotation " << c.rotation << " at row " << row << " column " << column;
      }
    }
  }
}
