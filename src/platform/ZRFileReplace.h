// Replacing a file whole: the new bytes go to a file beside it, are flushed to the disk and renamed over it, so a
// process stopped at any moment leaves either the old file or the new one, never a part of either.
#pragma once

#include <string>

namespace zrplatform {

// Creates the folders up to `path` as needed. False, with the reason in *error, when the file was not replaced.
bool replaceFile(const std::string& path, const std::string& bytes, std::string* error = nullptr);

}  // namespace zrplatform
