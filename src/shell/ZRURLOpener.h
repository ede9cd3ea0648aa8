// Opening an address outside the player: the desktop hands it to the browser (or to whatever program it keeps for
// the scheme). Only the schemes of an allow-list are opened: the bundle's Info.plist array "ZRAllowedURLSchemes"
// when present, else http, https and mailto. Tests put a recording opener in the desktop's place.
#pragma once

#include <string>
#include <vector>

namespace zrplatform {
class PropertyList;
}

namespace zrshell {

extern const char* const ZRAllowedURLSchemesPlistKey;  // "ZRAllowedURLSchemes"

class URLOpener {
 public:
  virtual ~URLOpener() = default;
  // Main thread. True when the address was handed on.
  virtual bool openURL(const std::string& url) = 0;
};

// The schemes `info` allows, lower case.
std::vector<std::string> allowedURLSchemes(const zrplatform::PropertyList& info);
// The address's scheme (lower case), or "" when it has none that is well formed.
std::string urlScheme(const std::string& url);
// Why the address may not be opened, for the log (the address itself is never logged): it holds a blank or a
// control character, it has no well-formed scheme, or its scheme is not in the list. Empty when it may be.
std::string urlRefusal(const std::string& url, const std::vector<std::string>& schemes);
// True when the address has a scheme of the list and no control characters or blanks.
bool isURLAllowed(const std::string& url, const std::vector<std::string>& schemes);

// Main thread. Opens `url` through the process's opener when the main bundle's allow-list has its scheme; a
// refused or failed address is logged. True when it was handed on.
bool openExternalURL(const std::string& url);
// Replaces the desktop's opener (null: the desktop's again). The opener is not owned.
void setURLOpener(URLOpener* opener);

}  // namespace zrshell
