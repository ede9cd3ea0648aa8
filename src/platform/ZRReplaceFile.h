// Files replaced whole: a process stopped at any moment leaves either the old content or the new, never a part.
#pragma once

#include <string>

namespace zrplatform {

// Writes `bytes` to a new file beside `path` (making its folder), flushes it to the disk and renames it over
// `path`. False, with the reason in *error, when any step fails; the old file is then untouched.
bool replaceFile(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace zrplatform
