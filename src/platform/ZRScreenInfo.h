// Facts about the main screen that the engine reads (the scale between points and pixels, and the bounds in
// points). The shell sets them from its window; headless runs and tests keep the default or set their own.
#pragma once

namespace zrplatform {

struct ZRScreenInfo {
  double scale = 1.0;
  double width = 320.0;   // bounds in points
  double height = 480.0;
};

const ZRScreenInfo& mainScreen();
void setMainScreen(const ZRScreenInfo& screen);

}  // namespace zrplatform
