// The check of an XML property list: its text followed as libplist's XML reader follows it, counting the depth of
// the tree it builds (the reader keeps none of its own, and the tree is written, copied and freed recursively) and
// the steps it takes to place dictionary keys.
#pragma once

#include <string>

#include "ZRPropertyListCheck.h"

namespace zrplatform {

// Refused: a tree nested past `limits.depth`, or keys that would take the reader past `limits.steps`. A list with
// long texts full of entities (which the reader unescapes by moving the rest of the text for each) is written
// again with each text cut into short parts, which the reader joins as they were.
CheckedPropertyList checkXmlPropertyList(const std::string& bytes, const PropertyListLimits& limits);

}  // namespace zrplatform
