// Command-line options of the player.
#pragma once

#include <optional>
#include <string>

#include "ZRDeviceProfile.h"

namespace zrplayer {

struct PlayerOptions {
  std::string bundle;
  bool help = false;     // --help: print the options and exit
  bool version = false;  // --version: print the version and exit
  bool headless = false;
  std::optional<long> frames;  // play until interrupted when absent
  double fps = 60.0;
  std::string eventsFile;
  std::string screenshotFile;             // a PNG of one frame is written here when given
  std::optional<long> screenshotFrame;    // 1 for the first frame; the last frame played when absent
  zrplatform::DeviceProfile device;       // a phone of 320x480 points at scale 2 unless --device says otherwise
};

// Parses argv; on a usage error returns nullopt with the reason in *error.
// --help or --version needs no bundle.
std::optional<PlayerOptions> parseOptions(int argc, char** argv, std::string* error);
const char* usageText();
// The usage line and every option, for --help.
const char* helpText();
const char* versionText();

}  // namespace zrplayer
