// Small scenes that both render managers draw into a 64 × 64 off-screen frame, each compared with a golden PNG
// kept under tests/renderers/golden/ (one file per scene and renderer: <scene>_<renderer>.png).
//
// Golden files are written, not compared, when the environment variable ZR_WRITE_GOLDEN is set to 1: run the
// renderer tests once that way after a change that legitimately moves pixels, look at the new PNGs, and commit
// them. Every other run compares.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SGImage.h"
#include "SGObject.h"

class SGScene;
class SGSpace;

namespace zrplatform {
class ZRGLContext;
}

namespace golden {

// The frame is kFrameSize pixels square, and every scene's orthographic space maps one unit to one pixel with
// (0, 0) at the bottom-left corner.
inline constexpr int kFrameSize = 64;

// Each channel of each pixel may differ from the golden file by at most this much.
inline constexpr int kChannelTolerance = 3;

// Textures the scenes draw, made with nearest filtering in the current context (ES 1.1 or 2.0).
struct SceneTextures {
  // 2 × 2: top-left red, top-right green, bottom-left blue, bottom-right white, all opaque.
  SGImage quad;
  // 8 × 8, opaque: red rises to the right, green rises upwards, blue 0; crops and tiles show which texels remain.
  SGImage ramp;
  // 2 × 2 premultiplied: every texel (0.5, 0.25, 0, 0.5).
  SGImage premultiplied;
  // "Zr" in white, 16-point DejaVu Sans, centred in a 40 × 24 box (as the string-to-image node makes it).
  SGImage text;

  SceneTextures();  // needs a current context
  ~SceneTextures();  // deletes the textures; the context must still be current
  SceneTextures(const SceneTextures&) = delete;
  SceneTextures& operator=(const SceneTextures&) = delete;
};

// Builds a scene's nodes inside `frame`, an orthographic space covering the whole frame.
using SceneBuilder = void (*)(SGSpace& frame, const SceneTextures& textures);

struct GoldenScene {
  const char* name;  // also the golden file's stem
  SceneBuilder build;
};

// Every golden scene, in a fixed order. Building "particles" makes a generator of fixed seed the engine's
// (zrSetEngineRandom), so its particles are born and live the same on every run.
const std::vector<GoldenScene>& goldenScenes();
// The scene of that name; the test fails when there is none.
const GoldenScene& goldenScene(std::string_view name);

using ScenePtr = std::unique_ptr<SGScene, ReleaseObject>;

// A scene whose render manager is the one ZRShouldUseGLES2 chooses now, with one orthographic space
// (0, 0, kFrameSize, kFrameSize, near -1, far 1) holding what `scene.build` makes.
ScenePtr buildScene(const GoldenScene& scene, const SceneTextures& textures);

// Prepares the context as the game view does (viewport over the frame, face culling off, blending on with
// source alpha and one minus source alpha), clears it to opaque black, renders the scene `frames` times and
// reads the frame back (RGBA rows, bottom row first).
std::vector<uint8_t> renderFrame(SGScene& scene, zrplatform::ZRGLContext& context, int frames = 1);

// The golden file of a scene for one renderer ("es1", "es2").
std::string goldenPath(std::string_view sceneName, std::string_view renderer);

// Compares a kFrameSize-square RGBA frame with the golden PNG at `path` within kChannelTolerance. Answers an
// empty text when they match, else what differs (how many pixels, the first one and both colours). With
// ZR_WRITE_GOLDEN=1 the frame is written to `path` instead and the answer is empty.
std::string compareWithGolden(const std::vector<uint8_t>& frame, const std::string& path);

// The RGBA of pixel (x, y) of a frame, y counted from the bottom row.
struct Pixel {
  int r, g, b, a;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};
Pixel pixelAt(const std::vector<uint8_t>& frame, int x, int y);
// True when every channel is within kChannelTolerance of the other's.
bool near(const Pixel& a, const Pixel& b);
std::string describe(const Pixel& pixel);

}  // namespace golden
