// The storage class of the machine, as a text such as "32GB": the total size of the file systems holding the
// player's documents folder and the system's applications folder, rounded up to the next power of two.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zrtelemetry {

// The smallest power of two from 1 to 256 above `totalBytes` in whole gibibytes, as "%ldGB"; none from 256 GiB up.
std::optional<std::string> modelSizeText(uint64_t totalBytes);

// The summed size of the file systems holding `paths`, each file system counted once; none when a path cannot be
// examined.
std::optional<uint64_t> fileSystemsTotalBytes(const std::vector<std::string>& paths);

// Over the main bundle's documents folder and /usr/share/applications (each, or its nearest existing parent).
std::optional<std::string> modelSizeString();

}  // namespace zrtelemetry
