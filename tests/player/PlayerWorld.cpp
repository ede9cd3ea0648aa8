/*
 * Builds a throwaway setting for one player run. The constructor makes home, xdg, runtime and tmp
 * folders under a temp root and installs a bin/xdg-open script that appends each argument it gets
 * to tmp/opened.txt. environment() points HOME, the XDG variables, TMPDIR and PATH into that root,
 * with bin ahead of the inherited PATH so the script is found first, and openedAddresses() reads
 * the file back. filesUnder snapshots files by size and modification time, so two snapshots can be
 * compared.
 */
#include "PlayerWorld.h"

#include <sys/stat.h>

#include <cstdlib>

namespace fs = std::filesystem;

PlayerWorld::PlayerWorld() {
  for (const char* folder : {"home", "xdg", "runtime", "tmp"}) fs::create_directories(root() / folder);
  // The XDG base directory rules expect the runtime folder to be reachable by its owner alone, so
  // its mode is replaced with exactly 0700.
  fs::permissions(root() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  const std::string opener = m_root.write(
      "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + m_root.str() + "/tmp/opened.txt\"\n");
  // Without the execute bits the shell could not run the opener from PATH.
  fs::permissions(opener, fs::perms::owner_all, fs::perm_options::replace);
}

std::vector<std::string> PlayerWorld::environment() const {
  const std::string r = m_root.str();
  // If PATH is unset, the real tools are looked up in /usr/bin and /bin after the world's own bin.
  const char* path = std::getenv("PATH");
  return {"HOME=" + r + "/home",
          "XDG_DATA_HOME=" + xdg(),
          "XDG_CACHE_HOME=" + xdg() + "/cache",
          "XDG_CONFIG_HOME=" + xdg() + "/config",
          "XDG_STATE_HOME=" + xdg() + "/state",
          "XDG_RUNTIME_DIR=" + r + "/runtime",
          "TMPDIR=" + r + "/tmp",
          "LANG=en_US.UTF-8",
          "PATH=" + r + "/bin:" + (path ? path : "/usr/bin:/bin")};
}

std::string PlayerWorld::environmentLine() const {
  std::string line;
  for (const std::string& word : environment()) line += (line.empty() ? "" : " ") + word;
  return line;
}

std::string PlayerWorld::openedAddresses() const { return zrtest::readFile(root() / "tmp/opened.txt"); }

std::map<std::string, std::string> filesUnder(const fs::path& root) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  // The error_code form never throws: a missing or unreadable root gives an empty map, and the
  // first error ends the walk.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    struct stat info {};
    if (lstat(it->path().c_str(), &info) != 0) continue;
    // st_mtim keeps nanoseconds, so a file rewritten at the same size within one second still
    // shows a different value.
    files[fs::relative(it->path(), root).string()] = std::to_string(info.st_size) + " bytes, modified " +
                                                      std::to_string(info.st_mtim.tv_sec) + "." +
                                                      std::to_string(info.st_mtim.tv_nsec);
  }
  return files;
}
