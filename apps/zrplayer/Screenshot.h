// Frames saved as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrplayer {

// Writes width × height RGBA pixels (bottom row first, as GL reads them) to `path` as a PNG; false, with the
// reason in *error, when it cannot.
bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error);

}  // namespace zrplayer
