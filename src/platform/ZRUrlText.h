// URLs read and written as libcurl does, so what the player checks is what its requests will use.
#pragma once

#include <string>

namespace zrplatform {

struct UrlParts {
  std::string scheme;  // lower case; empty when the URL has none
  std::string host;    // lower case; empty when the URL has none
};

// Reads `url`; false when it is not a URL (a NUL inside counts as not one) or libcurl cannot be loaded.
bool readUrl(const std::string& url, UrlParts* parts);
// `text` percent-encoded for a URL's query or path; empty when libcurl cannot be loaded.
std::string urlEscaped(const std::string& text);

}  // namespace zrplatform
