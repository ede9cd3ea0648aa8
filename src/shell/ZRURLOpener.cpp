/*
 * Vets an address before it leaves the player. allowedURLSchemes reads the allow-list, urlScheme
 * pulls out a well-formed scheme, and urlRefusal combines these with a character check.
 * openExternalURL logs any refusal and hands an accepted address to the opener set by setURLOpener
 * or, when none is set, to a DesktopOpener that loads SDL on demand.
 */
#include "ZRURLOpener.h"

#include <algorithm>
#include <cctype>

#include "ZRBundle.h"
#include "ZRLog.h"
#include "ZRPropertyList.h"
#include "ZRSDL.h"

namespace zrshell {

const char* const ZRAllowedURLSchemesPlistKey = "ZRAllowedURLSchemes";

namespace {

std::string lower(std::string text) {
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// SDL runs the desktop's opener (xdg-open) with the address as one argument, no shell in between.
class DesktopOpener : public URLOpener {
 public:
  bool openURL(const std::string& url) override {
    std::string why;
    if (!sdlLoad(&why)) {
      LOGI("ZRURLOpener: could not open %s: %s", url.c_str(), why.c_str());
      return false;
    }
    if (sdl().SDL_OpenURL(url.c_str()) == 0) return true;
    LOGI("ZRURLOpener: could not open %s: %s", url.c_str(), sdl().SDL_GetError());
    return false;
  }
};

URLOpener* g_opener = nullptr;

}  // namespace

std::vector<std::string> allowedURLSchemes(const zrplatform::PropertyList& info) {
  // A present but empty array allows no scheme at all.
  if (!info.has(ZRAllowedURLSchemesPlistKey)) return {"http", "https", "mailto"};
  std::vector<std::string> schemes = info.stringArray(ZRAllowedURLSchemesPlistKey);
  for (std::string& scheme : schemes) scheme = lower(scheme);
  return schemes;
}

std::string urlScheme(const std::string& url) {
  const size_t colon = url.find(':');
  // The first colon ends the scheme: "mailto:a@b" gives "mailto", while ":x" or "1a:x" gives "".
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return "";
  for (size_t i = 1; i < colon; ++i) {
    const unsigned char c = url[i];
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
  }
  return lower(url.substr(0, colon));
}

std::string urlRefusal(const std::string& url, const std::vector<std::string>& schemes) {
  // Compared as unsigned, so the space, every byte below it and DEL refuse the address, while
  // bytes above 127 pass.
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
    return "it holds a blank or a control character";
  const std::string scheme = urlScheme(url);
  if (scheme.empty()) return "it has no scheme";
  // The scheme was lowered, so "HTTP:" matches a listed "http", and the list from
  // allowedURLSchemes is lowered as well.
  if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end())
    return "its scheme is not allowed (" + scheme + ")";
  return "";
}

bool isURLAllowed(const std::string& url, const std::vector<std::string>& schemes) {
  return urlRefusal(url, schemes).empty();
}

bool openExternalURL(const std::string& url) {
  const std::string refusal = urlRefusal(url, allowedURLSchemes(zrplatform::mainBundleInfo()));
  if (!refusal.empty()) {
    LOGI("ZRURLOpener: refused to open an address: %s", refusal.c_str());
    return false;
  }
  // Built on the first address that passes the check, and only used while no opener is set.
  static DesktopOpener desktop;
  return (g_opener ? g_opener : &desktop)->openURL(url);
}

void setURLOpener(URLOpener* opener) { g_opener = opener; }

}  // namespace zrshell
