/*
 * Checks that a path names a bundle folder the player can start from, and gathers what it finds
 * into a BundleLayout: the normalised absolute folder, an identifier usable as a folder name, the
 * first engine script present and the last game project. Each failing check fills *error and
 * returns nullopt, so a caller gets either a full layout or one reason.
 */
#include "Bundle.h"

#include <filesystem>

#include "ZRPropertyList.h"
#include "ZestrelPlayerAppDelegate.h"

namespace zrplayer {

namespace fs = std::filesystem;

std::optional<BundleLayout> inspectBundle(const std::string& path, std::string* error) {
  std::error_code ec;
  fs::path folder = fs::absolute(path, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    *error = "the bundle " + path + " is not a folder";
    return std::nullopt;
  }
  BundleLayout layout;
  layout.path = folder.lexically_normal().string();
  // lexically_normal keeps a trailing slash ("/games/x/" stays so), which would double the slash
  // in the joins below; a lone "/" is left whole.
  if (layout.path.size() > 1 && layout.path.back() == '/') layout.path.pop_back();

  std::string plistError;
  auto info = zrplatform::PropertyList::load(layout.path + "/Info.plist", &plistError);
  if (!info.valid()) {
    *error = "the bundle has no readable Info.plist (" + plistError + ")";
    return std::nullopt;
  }
  layout.identifier = info.string("CFBundleIdentifier").value_or(fs::path(layout.path).filename().string());
  // The identifier later names the game's save folder, so an empty name, a slash, "." or ".." is
  // refused.
  if (layout.identifier.empty() || layout.identifier.find('/') != std::string::npos ||
      layout.identifier == "." || layout.identifier == "..") {
    *error = "the bundle's CFBundleIdentifier \"" + layout.identifier + "\" cannot name a folder";
    return std::nullopt;
  }

  // The order is the priority: with engine.bin and engine.lua both present, engine.bin is chosen.
  for (const char* candidate : {"engine.bin", "zr/engine/engine.lua", "engine.lua", "engine-min.lua"}) {
    if (fs::is_regular_file(layout.path + "/" + candidate, ec)) {
      layout.engineScript = layout.path + "/" + candidate;
      break;
    }
  }
  if (layout.engineScript.empty()) {
    *error = "the bundle has no engine script (engine.bin, zr/engine/engine.lua, engine.lua or engine-min.lua)";
    return std::nullopt;
  }

  // A bundle without a game project still starts: the launch says so and the game loads nothing.
  const auto projects = zrshell::ZestrelPlayerAppDelegate::gameProjects(layout.path);
  // back() takes the last project of the list.
  if (!projects.empty()) layout.projectPath = projects.back();
  return layout;
}

}  // namespace zrplayer
