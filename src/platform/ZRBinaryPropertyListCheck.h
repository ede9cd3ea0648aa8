// The check of a binary property list: its objects followed from the root as libplist follows them, each once.
#pragma once

#include <string>

#include "ZRPropertyListCheck.h"

namespace zrplatform {

// `bytes` begin "bplist00". Refused: a list libplist could not read anyway (tables that cannot be followed, a
// reference cycle, a key that is not a text), a key holding a zero byte, or a tree past `limits`.
CheckedPropertyList checkBinaryPropertyList(const std::string& bytes, const PropertyListLimits& limits);

}  // namespace zrplatform
