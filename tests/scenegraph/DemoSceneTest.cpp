// The demo bundle's scene part, driven the way the demo's engine script drives it.
#include <cmath>
#include <cstdio>

#include "SceneGraphTestSupport.h"

namespace zrtest {
namespace {

class DemoSceneTest : public SceneGraphTest {};

// The text is cut to fit the 160-character buffer, which is enough for the demo's lines.
template <class... Args>
std::string format(const char* pattern, Args... args) {
  char text[160];
  snprintf(text, sizeof text, pattern, args...);
  return text;
}

TEST_F(DemoSceneTest, TheSwingFollowsTheTimeAndTheTouch) {
  // Putting the bundle's directory first on the Lua path lets require("demo.scene") find the
  // demo's part.
  run(std::string("package.path = '") + ZR_DEMO_BUNDLE + "/?.lua;' .. package.path");
  std::string output = stdoutOf([&] {
    run(R"lua(
      part = require("demo.scene")
      part.start()
      for frame = 1, 30 do part.update(1 / 60, frame) end
      part.touchDown(200, 240, 1, 1)
      for frame = 31, 60 do part.update(1 / 60, frame) end
      part.shutdown()
    )lua");
  });
  // Thirty frames of 1/60 s make 0.5 s. The swing is its centre plus 100·sin(time), red is the
  // position over 320, and the touch at x 200 moves the centre from 120 to 200. Frame 60 ends at
  // 1.00 s.
  double first = 120 + 100 * std::sin(0.5), touched = 200 + 100 * std::sin(0.5), second = 200 + 100 * std::sin(1.0);
  const std::string expected[] = {
      "demo: scene built, 1 node to draw, the swing starts at 120.0\n",
      format("demo: at 0.50 s the swing is at %.1f, red %.2f\n", first, first / 320),
      format("demo: the swing now centres on 200 and is at %.1f\n", touched),
      format("demo: at 1.00 s the swing is at %.1f, red %.2f\n", second, second / 320),
  };
  // Each expected line is searched for after the end of the previous match, so other output may
  // come between them, but the order must hold.
  size_t from = 0;
  for (const std::string& line : expected) {
    size_t found = output.find(line, from);
    EXPECT_NE(found, std::string::npos) << line << "in\n" << output;
    if (found != std::string::npos) from = found + line.size();
  }
}

}  // namespace
}  // namespace zrtest
