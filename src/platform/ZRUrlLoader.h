// URL loading over libcurl, for http and https only. Requests run on a loader thread; each one completes exactly
// once, on the main queue.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zrplatform {

struct UrlRequest {
  std::string url;
  std::string method;  // empty means GET
  std::string body;    // sent as it stands, even for methods that usually carry none
  std::vector<std::string> headers{};  // "Name: value" lines added to the request; one holding CR, LF or NUL fails it
  long timeoutSeconds = 0;           // the whole transfer's limit; 0 for none beyond the connect and idle limits
  bool followRedirects = true;       // false: a 3xx answer is the response
  // The most body bytes kept: a longer answer (as announced, or as it arrives) ends the transfer, and the
  // response is not received and marked too large. Each reader sets a bound that fits what it reads.
  size_t maxBodyBytes = 1 << 20;
  // The body is read off the connection and dropped as it arrives, whatever its size; nothing is decoded.
  bool discardBody = false;
  // Asks for gzip or deflate and undoes it (the bound then counts decoded bytes); otherwise no encoding is asked
  // for and none is undone.
  bool acceptCompressed = false;
};

struct UrlResponse {
  bool received = false;  // false when no HTTP response arrived (bad URL, refused, timed out, other scheme)
  long status = 0;        // the HTTP status when received
  std::string body;       // the body's bytes as they arrived (content encodings undone)
  std::string redirectUrl;  // a redirect's absolute target when redirects are not followed; empty for none
  bool tooLarge = false;    // the body went over the request's bound (and `received` is false)
};

using UrlCompletion = std::function<void(UrlResponse)>;

// Starts the request; `completion` runs on the main queue with the outcome.
void loadUrl(UrlRequest request, UrlCompletion completion);

}  // namespace zrplatform
