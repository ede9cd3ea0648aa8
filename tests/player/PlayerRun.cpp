/*
 * Runs the player binary through a shell with its XDG folders under home and the given environment
 * words, capturing stdout and stderr together.
 */
#include "PlayerRun.h"

#include <sys/wait.h>

#include <cstdio>

PlayerResult runPlayer(const std::string& arguments, const std::string& home, const std::string& environment) {
  std::string command = environment + " XDG_DATA_HOME=" + home + " XDG_CACHE_HOME=" + home + "/cache XDG_CONFIG_HOME=" + home +
                        "/config " + ZRPLAYER_PATH + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
  int status = pclose(pipe);
  // A player ended by a signal returns -1 instead of an exit code.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}
