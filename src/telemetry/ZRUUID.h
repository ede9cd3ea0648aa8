// UUIDs in the upper-case 36-character text form that the records and the user defaults keep.
#pragma once

#include <cstdint>
#include <string>

namespace zrtelemetry {

// A fresh random (version 4) UUID.
std::string newUUID();
// 16 bytes as a version-4 UUID text: the version and variant bits are set over them.
std::string uuidText(const uint8_t* bytes);

}  // namespace zrtelemetry
