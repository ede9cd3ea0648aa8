// A fresh world for one run of the player: HOME, every XDG folder and the temp folder inside one temp folder, so
// that a test can see every file the run wrote; and on the PATH a desktop opener of its own that notes each address
// it is given instead of starting a browser.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

class PlayerWorld {
 public:
  PlayerWorld();

  const std::filesystem::path& root() const { return m_root.path(); }
  // XDG_DATA_HOME, with XDG_CACHE_HOME and XDG_CONFIG_HOME under it as runPlayer sets them.
  std::string xdg() const { return m_root.str() + "/xdg"; }
  // The NAME=value words of the world's environment.
  std::vector<std::string> environment() const;
  // The same words joined by blanks, for runPlayer.
  std::string environmentLine() const;
  // The addresses handed to the desktop's opener, one a line.
  std::string openedAddresses() const;

 private:
  zrtest::TempDir m_root;
};

// Every regular file under `root`, by path relative to it, with its size and modification time.
std::map<std::string, std::string> filesUnder(const std::filesystem::path& root);
