// The orientations a game supports, from the names listed under "UISupportedInterfaceOrientations" in its
// Info.plist: the answers the game view controller (and the plug-ins' screens) give about rotation.
#pragma once

#include <string>
#include <vector>

namespace zrplatform {
class PropertyList;
}

namespace zrshell {

extern const char* const ZRUILandscapeLeftString;       // "UIInterfaceOrientationLandscapeLeft"
extern const char* const ZRUIPortraitString;            // "UIInterfaceOrientationPortrait"
extern const char* const ZRUIPortraitUpsideDownString;  // "UIInterfaceOrientationPortraitUpsideDown"

class ZROrientationSupport {
 public:
  explicit ZROrientationSupport(std::vector<std::string> names = {}) : m_names(std::move(names)) {}
  static ZROrientationSupport fromInfo(const zrplatform::PropertyList& info);

  // Landscape left 16, portrait 2, upside down 4, anything else 8 (landscape right).
  static int interfaceOrientationMaskForString(const std::string& name);
  static int interfaceOrientationMaskForOrientation(int orientation) { return 1 << orientation; }
  // Landscape left 4, portrait 1, upside down 2, anything else 3 (landscape right).
  static int interfaceOrientationForString(const std::string& name);

  // True when a listed name maps to `orientation`; never for an empty list.
  bool isGameOrientationSupported(long long orientation) const;
  // The first listed orientation; portrait (1) when none is listed.
  int getAnySupportedOrientation() const;
  // The OR of every listed name's mask; 0 when none is listed.
  int mask() const;

 private:
  std::vector<std::string> m_names;
};

}  // namespace zrshell
