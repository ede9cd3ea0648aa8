// Runs the player program as a user would, collecting what it prints.
#pragma once

#include <string>

struct PlayerResult {
  int status;  // the exit code, -1 when the player did not exit normally (a crash)
  std::string output;
};

// Runs the player with `arguments` (standard error joined to standard output), its saves, caches and settings kept
// under `home`; `environment` holds further NAME=VALUE words for its environment.
PlayerResult runPlayer(const std::string& arguments, const std::string& home, const std::string& environment = "");
