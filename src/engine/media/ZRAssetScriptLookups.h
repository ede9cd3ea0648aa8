// The scripts' answers about asset files. Each is asked without a protected call: an error raised by the script
// unwinds into the script call under way, so callers hold nothing that RAII does not release.
#pragma once

#include <optional>
#include <string>

struct lua_State;

namespace zr::assets {

struct ImageLoadInfo {
  std::string path;  // empty: no image
  bool flag = false;
};

// projectGetImageLoadInfo(name). A missing function gives no image.
ImageLoadInfo projectGetImageLoadInfo(lua_State* L, const char* name);

// project:<method>(name) for pathForImage and pathForSound: the path when the answer is a string, nothing
// otherwise (also when `project` or its method is missing).
std::optional<std::string> projectPathFor(lua_State* L, const char* method, const char* name);

}  // namespace zr::assets
