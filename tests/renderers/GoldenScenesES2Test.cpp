// The shared golden scenes drawn through the OpenGL ES 2.0 render manager: each frame against its own golden PNG
// (<scene>_es2.png, within golden::kChannelTolerance a channel), and against the ES 1.1 manager's golden frame of
// the same scene away from edges, since the ES 2.0 manager draws everything half a pixel up and to the right.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ES2Stage.h"
#include "GoldenScenes.h"
#include "SGScene.h"

namespace {

class GoldenScenesES2 : public zrtest::ES2Test, public ::testing::WithParamInterface<golden::GoldenScene> {
 protected:
  static std::vector<uint8_t> renderScene(const golden::GoldenScene& scene, int frames) {
    golden::SceneTextures textures;
    golden::ScenePtr built = golden::buildScene(scene, textures);
    return golden::renderFrame(*built, *s_context, frames);
  }
};

// A golden frame as RGBA rows bottom first; empty when there is no such file.
std::vector<uint8_t> readGolden(const std::string& path) {
  std::vector<uint8_t> frame;
  FIBITMAP* loaded = FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT);
  if (!loaded) return frame;
  FIBITMAP* bitmap = FreeImage_ConvertTo32Bits(loaded);
  FreeImage_Unload(loaded);
  for (int y = 0; y < golden::kFrameSize; ++y) {
    const BYTE* line = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < golden::kFrameSize; ++x, line += 4)
      frame.insert(frame.end(), {line[FI_RGBA_RED], line[FI_RGBA_GREEN], line[FI_RGBA_BLUE], line[FI_RGBA_ALPHA]});
  }
  FreeImage_Unload(bitmap);
  return frame;
}

// True when every neighbour of (x, y) has exactly (x, y)'s colour: no edge passes within a pixel of it, not even
// the faint one of a nearly transparent particle.
bool awayFromEdges(const std::vector<uint8_t>& frame, int x, int y) {
  const golden::Pixel centre = golden::pixelAt(frame, x, y);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (golden::pixelAt(frame, x + dx, y + dy) != centre) return false;
  return true;
}

TEST_P(GoldenScenesES2, MatchesItsGoldenFrame) {
  const golden::GoldenScene& scene = GetParam();
  // A second frame draws from the caches the first filled.
  std::vector<uint8_t> frame = renderScene(scene, 2);
  EXPECT_EQ(golden::compareWithGolden(frame, golden::goldenPath(scene.name, "es2")), "");
}

TEST_P(GoldenScenesES2, MatchesTheES1FrameAwayFromEdges) {
  const golden::GoldenScene& scene = GetParam();
  const std::string es1Path = golden::goldenPath(scene.name, "es1");
  if (!std::filesystem::exists(es1Path)) GTEST_SKIP() << "no ES 1.1 golden frame at " << es1Path;
  const std::vector<uint8_t> es1 = readGolden(es1Path);
  ASSERT_EQ(es1.size(), static_cast<size_t>(golden::kFrameSize * golden::kFrameSize * 4));
  // One frame, as the ES 1.1 golden frames are drawn: particles change from frame to frame.
  const std::vector<uint8_t> es2 = renderScene(scene, 1);
  int compared = 0, differing = 0;
  for (int y = 1; y < golden::kFrameSize - 1; ++y) {
    for (int x = 1; x < golden::kFrameSize - 1; ++x) {
      if (!awayFromEdges(es1, x, y)) continue;
      ++compared;
      if (golden::near(golden::pixelAt(es2, x, y), golden::pixelAt(es1, x, y))) continue;
      if (differing++ == 0)
        ADD_FAILURE() << "(" << x << ", " << y << ") is " << golden::describe(golden::pixelAt(es2, x, y))
                      << ", ES 1.1 " << golden::describe(golden::pixelAt(es1, x, y));
    }
  }
  EXPECT_EQ(differing, 0) << "of " << compared << " pixels compared";
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenScenesES2, ::testing::ValuesIn(golden::goldenScenes()),
                         [](const ::testing::TestParamInfo<golden::GoldenScene>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
