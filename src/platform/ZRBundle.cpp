/*
 * Keeps the bundle path and its loaded Info.plist in file-level state set by setMainBundle, and
 * derives the bundle identifier and XDG data, cache and preferences folders from them and the
 * environment.
 */
#include "ZRBundle.h"

#include <cstdlib>

namespace zrplatform {

namespace {

std::string g_bundlePath;
PropertyList g_bundleInfo;

std::string xdgDirectory(const char* variable, const char* fallbackUnderHome) {
  const char* value = getenv(variable);
  // A variable counts only when it holds an absolute path; otherwise HOME, or "/tmp" when HOME is
  // unset or empty, gets the fallback appended.
  if (value && *value == '/') return value;
  const char* home = getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/" + fallbackUnderHome;
}

}  // namespace

void setMainBundle(const std::string& path) {
  g_bundlePath = path;
  g_bundleInfo = PropertyList::load(path + "/Info.plist");
}

const std::string& mainBundlePath() { return g_bundlePath; }

const PropertyList& mainBundleInfo() { return g_bundleInfo; }

std::string mainBundleIdentifier() {
  if (auto id = g_bundleInfo.string("CFBundleIdentifier"); id && !id->empty()) return *id;
  if (g_bundlePath.empty()) return "zestrel";
  // "/games/Foo" gives "Foo"; with no slash, npos plus one wraps to zero, so the whole path is
  // returned.
  return g_bundlePath.substr(g_bundlePath.find_last_of('/') + 1);
}

std::string documentsDirectory(const std::string& bundleId) {
  return xdgDirectory("XDG_DATA_HOME", ".local/share") + "/zestrel/" + bundleId + "/Documents";
}

std::string cachesDirectory(const std::string& bundleId) {
  return xdgDirectory("XDG_CACHE_HOME", ".cache") + "/zestrel/" + bundleId;
}

std::string preferencesDirectory() { return xdgDirectory("XDG_CONFIG_HOME", ".config") + "/zestrel"; }

}  // namespace zrplatform
