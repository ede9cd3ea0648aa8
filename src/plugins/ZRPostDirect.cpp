/*
 * Builds the HTTP request that posts a message, with or without a PNG picture, straight to the
 * posting service, and turns the service's answer into the failure alert's text. directPostRequest
 * checks the address, strips trailing slashes and chooses either a URL-encoded form or a multipart
 * form. postFailureMessage reads the answer that loadUrl returns for that request.
 * encodePictureAsPNG supplies the picture bytes that the multipart form carries.
 */
#include "ZRPostDirect.h"

#include <FreeImage.h>
#include <jansson.h>

#include <memory>
#include <random>

#include "TelemetrySettings.h"

namespace zrplugins {

const char* const ZRPostServiceURL = "PostServiceURL";

namespace {

// At most 64 KiB (64 << 10 = 65536) of the answer is read.
constexpr size_t kMaxAnswerBytes = 64 << 10;

// RFC 3986's unreserved characters stay, every other byte is %XX.
std::string percentEncoded(const std::string& text) {
  // For example, a space (0x20) becomes "%20" and "é" (two UTF-8 bytes) becomes "%C3%A9"; the high
  // nibble is written first.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A boundary that does not occur in any of the parts.
std::string boundaryFor(const std::string& picture, const std::string& message) {
  // Draws "zestrel-post-" plus a random 64-bit number until the result occurs in neither the
  // picture nor the message, because a boundary found inside a part would end that part early.
  std::mt19937_64 random{std::random_device{}()};
  for (;;) {
    const std::string boundary = "zestrel-post-" + std::to_string(random());
    if (picture.find(boundary) == std::string::npos && message.find(boundary) == std::string::npos) return boundary;
  }
}

std::string part(const std::string& boundary, const std::string& disposition, const std::string& type,
                 const std::string& bytes) {
  // Each part opens with "--boundary" and its headers, then a blank line, then the bytes; the
  // caller adds the closing "--boundary--".
  return "--" + boundary + "\r\nContent-Disposition: form-data; " + disposition + "\r\nContent-Type: " + type +
         "\r\n\r\n" + bytes + "\r\n";
}

}  // namespace

std::optional<zrplatform::UrlRequest> directPostRequest(const std::string& base, const ZRPostAccount& account,
                                                        const std::string& message,
                                                        const std::optional<std::string>& picturePNG,
                                                        std::string* error) {
  if (!zrtelemetry::isAcceptableEndpoint(base)) {
    if (error) *error = "the posting service's address must be https";
    return std::nullopt;
  }
  std::string root = base;
  while (!root.empty() && root.back() == '/') root.pop_back();
  zrplatform::UrlRequest request;
  request.method = "POST";
  request.headers.push_back("Authorization: Bearer " + account.accessToken);
  if (picturePNG) {
    const std::string boundary = boundaryFor(*picturePNG, message);
    request.url = root + "/1/statuses/update_with_media.json";
    request.headers.push_back("Content-Type: multipart/form-data; boundary=" + boundary);
    request.body = part(boundary, "name=\"media[]\"; filename=\"picture.png\"", "image/png", *picturePNG) +
                   part(boundary, "name=\"status\"", "text/plain; charset=utf-8", message) + "--" + boundary +
                   "--\r\n";
  } else {
    request.url = root + "/1/statuses/update.json";
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
    request.body = "status=" + percentEncoded(message);
  }
  request.timeoutSeconds = 60;
  request.maxBodyBytes = kMaxAnswerBytes;  // read only for its error text
  return request;
}

std::optional<std::string> postFailureMessage(const zrplatform::UrlResponse& response) {
  if (!response.received) return std::nullopt;
  // A body that parses as JSON of any kind decides the result alone: its string "error", or
  // nothing when it has none or is not an object. An empty or unparsable body falls through to the
  // status, so 413 gives "Error code 413: Content is too large".
  if (!response.body.empty()) {
    std::unique_ptr<json_t, decltype(&json_decref)> root(
        json_loadb(response.body.data(), response.body.size(), JSON_DECODE_ANY, nullptr), json_decref);
    if (root) {
      json_t* text = json_object_get(root.get(), "error");
      if (json_is_string(text)) return std::string(json_string_value(text));
      return std::nullopt;
    }
  }
  const std::string code = "Error code " + std::to_string(response.status) + ": ";
  if (response.status == 413) return code + "Content is too large";
  return code + "Unable to post your tweet at this time";
}

std::optional<std::string> encodePictureAsPNG(const std::string& path) {
  // The type comes from the file's contents; an unknown type or a failed load gives nothing.
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  if (format == FIF_UNKNOWN) return std::nullopt;
  std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> bitmap(FreeImage_Load(format, path.c_str(), 0),
                                                               FreeImage_Unload);
  if (!bitmap) return std::nullopt;
  // The PNG goes to an in-memory stream, and the bytes AcquireMemory points at belong to that
  // stream, so they are copied into the string before the stream is closed.
  std::unique_ptr<FIMEMORY, decltype(&FreeImage_CloseMemory)> memory(FreeImage_OpenMemory(), FreeImage_CloseMemory);
  if (!FreeImage_SaveToMemory(FIF_PNG, bitmap.get(), memory.get(), 0)) return std::nullopt;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!FreeImage_AcquireMemory(memory.get(), &data, &size)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace zrplugins
