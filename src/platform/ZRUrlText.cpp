/*
 * Parses and escapes text with libcurl's URL functions. Each call loads libcurl first, and returns
 * false or an empty string when it can't.
 */
#include "ZRUrlText.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "ZRCurl.h"

namespace zrplatform {

namespace {

// One part of a parsed URL in lower case; empty when it has none.
std::string lowerCasePart(CURLU* url, CURLUPart part) {
  char* value = nullptr;
  // A part the URL lacks, such as a host, comes back as an empty string.
  if (curl().curl_url_get(url, part, &value, 0) != CURLUE_OK || !value) return {};
  std::string text = value;
  curl().curl_free(value);
  // Each char goes through unsigned char, so bytes above 127 never reach tolower as negative
  // values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

bool readUrl(const std::string& url, UrlParts* parts) {
  // c_str would end the text at a NUL, so only a prefix would be parsed.
  if (url.find('\0') != std::string::npos || !curlLoad(nullptr)) return false;
  // The handle is freed on every return path.
  std::unique_ptr<CURLU, decltype(curl().curl_url_cleanup)> parsed(curl().curl_url(), curl().curl_url_cleanup);
  if (!parsed || curl().curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  parts->scheme = lowerCasePart(parsed.get(), CURLUPART_SCHEME);
  parts->host = lowerCasePart(parsed.get(), CURLUPART_HOST);
  return true;
}

std::string urlEscaped(const std::string& text) {
  if (!curlLoad(nullptr)) return {};
  char* value = curl().curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  std::string result = value ? value : "";
  curl().curl_free(value);
  return result;
}

}  // namespace zrplatform
