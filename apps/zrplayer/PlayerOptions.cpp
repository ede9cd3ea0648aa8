/*
 * Turns the player's command line into PlayerOptions and holds the usage, help and version texts.
 * parseOptions walks argv once and takes each option's value from the next argument. Numbers go
 * through parseNumber, which needs strtod to consume the whole text and the result to fall in
 * range, and then through parseCount, which also needs a whole number. An argument not starting
 * with "--" is the bundle, and only one is allowed. Checks that span several options run after the
 * loop, and --help or --version skip them.
 */
#include "PlayerOptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zrplayer {

namespace {

// Frame counts and numbers go up to a billion (about 200 days at 60 frames a second).
constexpr double kMostFrames = 1e9;
// The bounds of --fps, matching the 1 to 1000 that the help and error texts give.
constexpr double kFewestFps = 1, kMostFps = 1000;

// A number from `least` to `most`: never NaN or infinite.
bool parseNumber(const char* text, double least, double most, double* value) {
  char* end = nullptr;
  double number = strtod(text, &end);
  // Fails on empty text, on characters left after the number, or on a value out of range. The
  // range test is a negated conjunction so that NaN, which compares false to everything, fails it
  // too. For example "60" passes, "60fps" leaves end at "f" and fails, and "" fails even though
  // strtod returns 0.
  if (!*text || *end || !(number >= least && number <= most)) return false;
  *value = number;
  return true;
}

// A whole number from `least` to kMostFrames.
bool parseCount(const char* text, long least, long* count) {
  double number = 0;
  // The floor test rejects fractions: "2.5" floors to 2 and fails, while "1e3" passes as 1000.
  // kMostFrames caps the value at a billion, so the cast below fits a long.
  if (!parseNumber(text, static_cast<double>(least), kMostFrames, &number) || number != std::floor(number))
    return false;
  *count = static_cast<long>(number);
  return true;
}

// --device WxH@S[:phone|:pad]: the device the game is tried on.
bool parseDeviceOption(const char* text, PlayerOptions& options, std::string* error) {
  std::string reason;
  // options.device is left unchanged unless the profile parses, and the error puts the option's
  // name in front of the reason.
  auto device = zrplatform::parseDeviceProfile(text, &reason);
  if (!device) {
    *error = "--device: " + reason;
    return false;
  }
  options.device = *device;
  return true;
}

}  // namespace

const char* usageText() {
  return "usage: zrplayer [--headless] [--device WxH@S[:phone|:pad]] [--frames N] [--fps F] [--events FILE] "
         "[--screenshot FILE [--screenshot-frame N]] BUNDLE\n";
}

const char* helpText() {
  return "Plays the game in BUNDLE, a folder holding Info.plist and the game's scripts.\n"
         "\n"
         "  --headless                 draw off-screen, on a virtual clock (the default without a display)\n"
         "  --device WxH@S[:phone|:pad]\n"
         "                             the device tried: W x H points at scale S (default 320x480@2:phone)\n"
         "  --frames N                 stop after N frames (default: play until the window closes)\n"
         "  --fps F                    frames a second of the headless clock, 1 to 1000 (default 60)\n"
         "  --events FILE              replay the touches and events in FILE (see the README)\n"
         "  --screenshot FILE          save a frame as a PNG\n"
         "  --screenshot-frame N       the frame saved, from 1 (default: the last one played)\n"
         "  --help                     print this and exit\n"
         "  --version                  print the version and exit\n";
}

const char* versionText() { return "zrplayer " ZR_PLAYER_VERSION "\n"; }

// A later occurrence of an option overwrites an earlier one. --help and --version only set flags
// and the loop goes on, so a bad argument after them still fails.
std::optional<PlayerOptions> parseOptions(int argc, char** argv, std::string* error) {
  PlayerOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Advances i past the value it returns, so the loop's ++i moves to the argument after it. With
    // no next argument it fills *error and returns null, and every caller turns that into nullopt.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        *error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    double number = 0;
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--frames") {
      const char* text = value("--frames");
      if (!text) return std::nullopt;
      long count = 0;
      // The least value is 0, so "--frames 0" is accepted, while --screenshot-frame starts at 1.
      if (!parseCount(text, 0, &count)) {
        *error = "--frames takes a whole number of frames, not \"" + std::string(text) + "\"";
        return std::nullopt;
      }
      options.frames = count;
    } else if (arg == "--fps") {
      const char* text = value("--fps");
      if (!text) return std::nullopt;
      if (!parseNumber(text, kFewestFps, kMostFps, &number)) {
        *error = "--fps takes a number of frames per second from 1 to 1000, not \"" + std::string(text) + "\"";
        return std::nullopt;
      }
      options.fps = number;
    } else if (arg == "--events") {
      const char* text = value("--events");
      if (!text) return std::nullopt;
      options.eventsFile = text;
    } else if (arg == "--screenshot") {
      const char* text = value("--screenshot");
      if (!text) return std::nullopt;
      // An empty name is refused here because an empty screenshotFile elsewhere means that no
      // screenshot was asked for.
      if (!*text) {
        *error = "--screenshot takes a file name";
        return std::nullopt;
      }
      options.screenshotFile = text;
    } else if (arg == "--screenshot-frame") {
      const char* text = value("--screenshot-frame");
      if (!text) return std::nullopt;
      long frame = 0;
      if (!parseCount(text, 1, &frame)) {
        *error = "--screenshot-frame takes a frame number from 1, not \"" + std::string(text) + "\"";
        return std::nullopt;
      }
      options.screenshotFrame = frame;
    } else if (arg == "--device") {
      const char* text = value("--device");
      if (!text || !parseDeviceOption(text, options, error)) return std::nullopt;
    } else if (arg.rfind("--", 0) == 0) {
      *error = "unknown option " + arg;
      return std::nullopt;
    } else if (options.bundle.empty()) {
      // The first bare argument becomes the bundle, and so does one with a single dash other than
      // -h, such as "-x".
      options.bundle = arg;
    } else {
      *error = "more than one bundle given: " + options.bundle + " and " + arg;
      return std::nullopt;
    }
  }
  // Returning here also skips the checks below, so a stray --screenshot-frame is not reported
  // alongside --help.
  if (options.help || options.version) return options;
  if (options.bundle.empty()) {
    *error = "no bundle given";
    return std::nullopt;
  }
  if (options.screenshotFrame && options.screenshotFile.empty()) {
    *error = "--screenshot-frame needs --screenshot FILE";
    return std::nullopt;
  }
  // Checked only when both are given: with --frames 100, --screenshot-frame 101 fails and 100 is
  // accepted as the last frame.
  if (options.screenshotFrame && options.frames && *options.screenshotFrame > *options.frames) {
    *error = "--screenshot-frame " + std::to_string(*options.screenshotFrame) + " is past the last frame (" +
             std::to_string(*options.frames) + ")";
    return std::nullopt;
  }
  return options;
}

}  // namespace zrplayer
