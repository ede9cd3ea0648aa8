// Posting straight to the posting service, for an account the player picked: the request and what its answer
// says. The service's address is the bundle's "PostServiceURL" setting; it must be https (plain http only to a
// loopback address), since the request carries the account's access token.
#pragma once

#include <optional>
#include <string>

#include "ZRUrlLoader.h"

namespace zrplugins {

extern const char* const ZRPostServiceURL;  // "PostServiceURL"

struct ZRPostAccount {
  std::string username;
  std::string accessToken;  // sent as a bearer token; never logged
};

// The POST of `message` for `account` to the service at `base`: with `picturePNG`, a multipart form of "media[]"
// (the picture) and "status" to "/1/statuses/update_with_media.json"; without, a form with "status" to
// "/1/statuses/update.json". Nothing, with the reason in *error, when `base` is not an acceptable address.
std::optional<zrplatform::UrlRequest> directPostRequest(const std::string& base, const ZRPostAccount& account,
                                                        const std::string& message,
                                                        const std::optional<std::string>& picturePNG,
                                                        std::string* error);

// The failure alert's message for an answer other than 200: the JSON body's "error" text (none when the body is
// JSON without one), else "Error code N: Content is too large" for 413 and "Error code N: Unable to post your tweet
// at this time" for any other status. Nothing when no answer came.
std::optional<std::string> postFailureMessage(const zrplatform::UrlResponse& response);

// The picture in the file at `path` encoded as PNG, or nothing when it cannot be read.
std::optional<std::string> encodePictureAsPNG(const std::string& path);

}  // namespace zrplugins
