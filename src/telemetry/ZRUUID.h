// Fresh random UUIDs in the upper-case 36-character text form that the records and the user defaults keep.
#pragma once

#include <string>

namespace zrtelemetry {

std::string newUUID();

}  // namespace zrtelemetry
