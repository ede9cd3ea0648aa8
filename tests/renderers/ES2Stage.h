// A 64 × 64 scene drawn through the OpenGL ES 2.0 render manager off-screen: one orthographic space whose units
// are the framebuffer's pixels, with helpers to add sprites and textures and to read the frame back.
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

#include "RenderTestSupport.h"
#include "SGOrtho2DSpace.h"
#include "SGScene.h"
#include "SGSpriteNode.h"

namespace zrtest {

inline constexpr int kStageSize = 64;

// Suites drawing through the ES 2.0 manager: each test starts with the switch set and the shared GL objects
// and caches made afresh, blending as the player's view sets it.
class ES2Test : public GLTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// An RGBA texture of width × height texels, row 0 first, shown whole.
SGImage makeImage(int width, int height, const std::vector<Pixel>& texels, int premultiplied = 0);

class ES2Stage {
 public:
  ES2Stage();
  ~ES2Stage();
  ES2Stage(const ES2Stage&) = delete;
  ES2Stage& operator=(const ES2Stage&) = delete;

  SGScene& scene() { return *m_scene; }
  SGOrtho2DSpace& space() { return *m_space; }
  // A sprite of centre (x, y) and the given size in `space` (the stage's space by default).
  SGSpriteNode* sprite(float x, float y, float width, float height, SGColor color, SGSpace* space = nullptr);
  // Clears to transparent black, renders the scene and reads the frame back (row 0 at the bottom).
  const std::vector<Pixel>& render();
  Pixel at(int x, int y) const { return m_pixels[static_cast<size_t>(y * kStageSize + x)]; }

 private:
  std::unique_ptr<SGScene, ReleaseObject> m_scene;
  SGOrtho2DSpace* m_space;
  std::vector<Pixel> m_pixels;
};

// Counts the calls the manager makes through its GL table while alive, passing each on.
class CallCounter {
 public:
  struct Counts {
    int binds = 0;
    int matrices = 0;
    int blends = 0;
    std::vector<GLsizei> draws;  // quads drawn by each glDrawElements
    std::vector<GLuint> programs;  // the program current at each of them
    std::vector<size_t> flushes;  // how many draws were made before each glFlush
  };
  CallCounter();
  ~CallCounter();
  const Counts& counts() const;
  void reset();
};

}  // namespace zrtest
