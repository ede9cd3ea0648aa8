// The game bundle the process plays: a folder with Info.plist, the engine script, the game project and media.
#pragma once

#include <string>

#include "ZRPropertyList.h"

namespace zrplatform {

// Set once by the player before the engine starts; read by the engine's settings helpers.
void setMainBundle(const std::string& path);
const std::string& mainBundlePath();
// The bundle's Info.plist (an empty list when there is none or it was never set).
const PropertyList& mainBundleInfo();

// The bundle's CFBundleIdentifier, or its folder's name; "zestrel" when no bundle was set.
std::string mainBundleIdentifier();

// Standard folders for a bundle identifier, following the XDG base directories.
std::string documentsDirectory(const std::string& bundleId);  // no trailing "/"
std::string cachesDirectory(const std::string& bundleId);
std::string preferencesDirectory();

}  // namespace zrplatform
