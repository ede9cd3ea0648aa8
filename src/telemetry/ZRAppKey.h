// The metrics application key: the game creator's id and the game's id from the bundle's Info.plist, joined by "-".
#pragma once

#include <string>

#include "ZRPropertyList.h"

namespace zrtelemetry {

// True when the text is not empty and, once every "-" is removed, holds only Unicode letters, marks and digits
// (valid UTF-8 only).
bool isValidStringFor(const std::string& text);

// "ZRUserID" and "ZRAppID", each replaced by "null" when missing or not valid, joined as "<user>-<app>".
std::string metricsApplicationKey(const zrplatform::PropertyList& info);

}  // namespace zrtelemetry
