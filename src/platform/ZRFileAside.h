// Setting a file aside: a file the player cannot read is renamed beside itself rather than overwritten or
// removed, so whatever it held can still be recovered by hand.
#pragma once

#include <optional>
#include <string>

namespace zrplatform {

// Renames `path` to `path + suffix`, or, when a file of that name is there already (an earlier copy set aside),
// to `path + suffix + ".2"`, ".3" and so on: no copy ever replaces another. The new path, or nothing (with the
// reason in *error) when the file could not be renamed.
std::optional<std::string> setFileAside(const std::string& path, const std::string& suffix,
                                        std::string* error = nullptr);

}  // namespace zrplatform
