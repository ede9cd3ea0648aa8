// What the player needs to find in a game bundle before it starts the engine.
#pragma once

#include <optional>
#include <string>

namespace zrplayer {

struct BundleLayout {
  std::string path;          // absolute
  std::string identifier;    // CFBundleIdentifier, or the folder's name
  std::string projectPath;   // the last "*.gameproj" resource, by name; empty when there is none
  std::string engineScript;  // the first engine script the engine will try
};

// Checks the bundle; on failure returns nullopt with a message naming what is missing.
std::optional<BundleLayout> inspectBundle(const std::string& path, std::string* error);

}  // namespace zrplayer
