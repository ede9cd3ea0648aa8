/*
 * Entry point of the player. It parses the options, makes the screenshot path absolute, checks the
 * bundle and loads any events file, then starts a Player and runs it until it ends or a signal
 * asks it to stop. Usage errors exit with 2 and other failures with 1 after a message.
 */
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "Bundle.h"
#include "EventScript.h"
#include "Player.h"
#include "PlayerOptions.h"

namespace {

volatile bool g_stop = false;

// SIGINT and SIGTERM only set g_stop, and run reads it through the volatile pointer it is given.
void requestStop(int) { g_stop = true; }

int fail(const std::string& message) {
  fprintf(stderr, "zrplayer: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = zrplayer::parseOptions(argc, argv, &error);
  if (!options) {
    fprintf(stderr, "zrplayer: %s (zrplayer --help lists the options)\n", error.c_str());
    return 2;
  }
  if (options->help) {
    printf("%s\n%s", zrplayer::usageText(), zrplayer::helpText());
    return 0;
  }
  if (options->version) {
    printf("%s", zrplayer::versionText());
    return 0;
  }
  // The player works inside the bundle folder: a screenshot named from where it was started is written there.
  if (!options->screenshotFile.empty())
    options->screenshotFile = std::filesystem::absolute(options->screenshotFile).string();
  auto bundle = zrplayer::inspectBundle(options->bundle, &error);
  if (!bundle) return fail(error);
  zrplayer::EventScript events;
  if (!options->eventsFile.empty() && !events.load(options->eventsFile, &error)) return fail(error);

  signal(SIGINT, requestStop);
  signal(SIGTERM, requestStop);

  zrplayer::Player player(*options, *bundle, std::move(events));
  if (!player.start(&error)) return fail(error);
  long frames = player.run(&g_stop);
  printf("%s\n", player.summary(frames).c_str());
  // A screenshot that could not be written fails the run, even though the frames were played and
  // summarised.
  if (!player.screenshotError().empty()) return fail(player.screenshotError());
  return 0;
}
