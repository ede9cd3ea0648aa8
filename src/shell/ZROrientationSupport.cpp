/*
 * Turns the Info.plist's list of supported orientation names into the numbers that answer rotation
 * questions. Each name maps to an orientation and to a mask bit, and every answer is read from the
 * stored list in its listed order.
 */
#include "ZROrientationSupport.h"

#include "ZRPropertyList.h"

namespace zrshell {

const char* const ZRUILandscapeLeftString = "UIInterfaceOrientationLandscapeLeft";
const char* const ZRUIPortraitString = "UIInterfaceOrientationPortrait";
const char* const ZRUIPortraitUpsideDownString = "UIInterfaceOrientationPortraitUpsideDown";

ZROrientationSupport ZROrientationSupport::fromInfo(const zrplatform::PropertyList& info) {
  return ZROrientationSupport(info.stringArray("UISupportedInterfaceOrientations"));
}

// Each mask is 1 shifted left by the name's orientation below, so the two tables must change
// together: portrait 1 gives 2, and landscape left 4 gives 16.
int ZROrientationSupport::interfaceOrientationMaskForString(const std::string& name) {
  if (name == ZRUILandscapeLeftString) return 16;
  if (name == ZRUIPortraitString) return 2;
  if (name == ZRUIPortraitUpsideDownString) return 4;
  // Any name not matched, a misspelt one included, counts as landscape right.
  return 8;
}

int ZROrientationSupport::interfaceOrientationForString(const std::string& name) {
  if (name == ZRUILandscapeLeftString) return 4;
  if (name == ZRUIPortraitString) return 1;
  if (name == ZRUIPortraitUpsideDownString) return 2;
  return 3;
}

bool ZROrientationSupport::isGameOrientationSupported(long long orientation) const {
  for (const auto& name : m_names)
    if (interfaceOrientationForString(name) == orientation) return true;
  return false;
}

int ZROrientationSupport::getAnySupportedOrientation() const {
  return m_names.empty() ? 1 : interfaceOrientationForString(m_names.front());
}

int ZROrientationSupport::mask() const {
  int mask = 0;
  for (const auto& name : m_names) mask |= interfaceOrientationMaskForString(name);
  return mask;
}

}  // namespace zrshell
