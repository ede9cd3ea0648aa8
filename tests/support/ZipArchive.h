// Zip archives written by tests, for the code that extracts games.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zrtest {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;  // name, contents ("" for a folder entry)

// Writes a zip archive with the entries compressed, or stored as they are (their bytes can then be found in the file).
void makeArchive(const std::string& path, const ZipEntries& entries, bool compressed = false);

}  // namespace zrtest
