// One frame of moving textured sprites at 800 × 600 through the ES 2.0 render manager, next to a loop that
// issues the same per-sprite GL calls directly (blend function, model matrix, position pointer, draw) with the
// manager's own program, texture and constant colour.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PeerReporter.h"
#include "SGMatrix4.h"
#include "SGOrtho2DSpace.h"
#include "SGRenderManagerES2.h"
#include "SGRendererSwitch.h"
#include "SGScene.h"
#include "SGSpriteNode.h"
#include "SGTextureUpload.h"
#include "ZRGLContext.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kSpriteSize = 16.0f;
const int kCounts[] = {1000, 5000, 20000};

SGImage g_image;

// Where sprite i is on frame f: each moves on its own diagonal and wraps around the screen.
float positionX(int i, long frame) { return static_cast<float>((i * 37 + frame * (1 + i % 5)) % kWidth); }
float positionY(int i, long frame) { return static_cast<float>((i * 53 + frame * (1 + i % 3)) % kHeight); }

void beginFrame() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

void ThroughManager(benchmark::State& state, int count) {
  std::unique_ptr<SGScene, ReleaseObject> scene(new SGScene(nullptr, nullptr));
  auto* space = static_cast<SGOrtho2DSpace*>(scene->createSpace(SGOrtho2DSpaceClass));
  space->width.setValue(static_cast<float>(kWidth));
  space->height.setValue(static_cast<float>(kHeight));
  space->near.setValue(-1.0f);
  space->far.setValue(1.0f);
  std::vector<SGSpriteNode*> sprites;
  for (int i = 0; i < count; ++i) {
    auto* sprite = static_cast<SGSpriteNode*>(space->createNode(SGSpriteNodeClass));
    sprite->width.setValue(kSpriteSize);
    sprite->height.setValue(kSpriteSize);
    sprite->image.setValue(g_image, true);
    sprites.push_back(sprite);
  }
  long frame = 0;
  for (auto _ : state) {
    beginFrame();
    for (int i = 0; i < count; ++i) {
      sprites[static_cast<size_t>(i)]->x.setValue(positionX(i, frame));
      sprites[static_cast<size_t>(i)]->y.setValue(positionY(i, frame));
    }
    scene->render();
    glFinish();
    ++frame;
  }
}

void DirectCalls(benchmark::State& state, int count) {
  const GLuint program = SGRenderManagerES2::program();
  glUseProgram(program);
  const GLint mvp = glGetUniformLocation(program, "u_mvpMatrix");
  const GLint space = glGetUniformLocation(program, "u_spaceTransMatrix");
  const GLint model = glGetUniformLocation(program, "u_modelMatrix");
  const float h = kSpriteSize / 2.0f;
  const float strip[16] = {-h, h, 0, 1, h, h, 1, 1, -h, -h, 0, 0, h, -h, 1, 0};
  std::vector<float> xs(static_cast<size_t>(count)), ys(static_cast<size_t>(count));
  long frame = 0;
  for (auto _ : state) {
    beginFrame();
    for (int i = 0; i < count; ++i) {
      xs[static_cast<size_t>(i)] = positionX(i, frame);
      ys[static_cast<size_t>(i)] = positionY(i, frame);
    }
    const SGMatrix4 projection = SGMatrixOrthoRotated(0, 0, kWidth, kHeight, -1, 1, 0);
    glUniformMatrix4fv(mvp, 1, GL_FALSE, projection.data());
    glUniformMatrix4fv(space, 1, GL_FALSE, SGMatrixTranslation(0.5f, 0.5f).data());
    glBindTexture(GL_TEXTURE_2D, g_image.texture);
    glVertexAttrib4f(2, 1, 1, 1, 1);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, strip + 2);
    for (int i = 0; i < count; ++i) {
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glUniformMatrix4fv(model, 1, GL_FALSE, SGMatrixModel(xs[static_cast<size_t>(i)], ys[static_cast<size_t>(i)], 0).data());
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, strip);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glFinish();
    ++frame;
  }
  // Hand the state back to the manager as it left it: its caches know nothing of these calls.
  SGRenderManagerES2::tearDownGL();
  SGRenderManagerES2::setUpGL();
}

}  // namespace

int main(int argc, char** argv) {
  auto context = zrbench::makeBenchContext(kWidth, kHeight);
  if (!context) return 1;
  ZRShouldUseGLES2 = true;
  SGRenderManagerES2::setUpGL();
  glViewport(0, 0, kWidth, kHeight);
  glEnable(GL_BLEND);
  std::vector<uint8_t> texels(static_cast<size_t>(16 * 16 * 4), 200);
  g_image = SGImage(SGUploadTexture(GL_RGBA, GL_UNSIGNED_BYTE, 16, 16, texels.data()), 16, 16,
                    SGTextureRect{0, 0, 1, 1}, 0);

  // The manager's repetitions and the direct calls' run interleaved, so that a busy spell on the machine does not
  // fall on one side of a pair alone.
  if (!zrbench::initializeInterleaved(argc, argv)) return 1;
  std::vector<zrbench::Comparison> comparisons;
  for (int count : kCounts) {
    std::string manager = "SpritesThroughManager/" + std::to_string(count);
    std::string direct = "SpritesByDirectCalls/" + std::to_string(count);
    benchmark::RegisterBenchmark(manager.c_str(), ThroughManager, count)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark(direct.c_str(), DirectCalls, count)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);
    comparisons.push_back({manager, direct,
                           "a frame of " + std::to_string(count) + " sprites through the ES 2.0 manager against the "
                           "same GL calls made directly", 1.5, "at most 1.5x"});
  }
  zrbench::PeerReporter reporter(std::move(comparisons));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printComparisons();
  benchmark::Shutdown();
  g_image.freeImage();
  return 0;
}
