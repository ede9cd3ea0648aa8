// The plug-in screens' golden frames: an overlay drawn over a plain game frame in the current GL context.
#pragma once

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "GoldenPNG.h"
#include "ZROverlay.h"

namespace zrtest {

// Draws `overlay` over a green game frame of width × height and compares it with the golden PNG `name` of
// `goldenDir` (each channel within 3): empty when they match.
inline std::string overlayDifferenceFromGolden(zroverlay::Overlay& overlay, int width, int height,
                                               const std::string& goldenDir, const std::string& name) {
  glClearColor(0.18f, 0.42f, 0.32f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  overlay.draw(width, height, 1.0f);
  RgbaFrame frame{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
  return compareWithGoldenPNG(frame, goldenDir + "/" + name, 3);
}

}  // namespace zrtest
